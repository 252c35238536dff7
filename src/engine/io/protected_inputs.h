#pragma once
// The files a run reads from, which no result of the same run may replace.
//
// A result named like one of the run's own documents ("a.psd" converted to
// "a.png" while "a.png" is also being converted, or a result written through
// another link to a source) would destroy that document, possibly before it
// was read. Every open document, and every document a command line names,
// is protected here for as long as its token lives; ReplacingFile refuses to
// replace a protected file, whatever name it is reached by.
#include <string>
#include <vector>

#include "engine/io/file_identity.h"

namespace engine {

class ProtectedInput {
 public:
  ProtectedInput() = default;
  explicit ProtectedInput(FileIdentity identity);
  ~ProtectedInput();
  ProtectedInput(ProtectedInput&& other) noexcept;
  ProtectedInput& operator=(ProtectedInput&& other) noexcept;
  ProtectedInput(const ProtectedInput&) = delete;
  ProtectedInput& operator=(const ProtectedInput&) = delete;

 private:
  FileIdentity identity_;
  bool active_ = false;
};

// Protects every named file that exists (names that lead nowhere are left to
// the reader's own messages). Keep the tokens for the length of the run.
std::vector<ProtectedInput> protectInputFiles(const std::vector<std::string>& paths);

// True when a living token protects the file. Thread-safe.
bool isProtectedInput(const FileIdentity& identity);

}  // namespace engine
