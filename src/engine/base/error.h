#pragma once
// The one failure type of the engine. Its message is meant for the person who
// chose the file: it says what is wrong and, where it helps, where in the file.
#include <stdexcept>

namespace engine {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace engine
