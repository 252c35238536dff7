#pragma once
// The creator of automation objects: serves each object by its ProgID and
// ends whatever it runs outside the program when the window closes.
#include "platform/automation_object.h"
#include "platform/failure.h"

#include <QString>

namespace platform {

class AutomationHost {
 public:
  virtual ~AutomationHost() = default;

  // Creates an object from its ProgID (for example "Photoshop.Application").
  // A ProgID nobody serves, or a server that cannot be started, fails with
  // error_code::kCannotCreateObject.
  virtual AutomationRef create(const QString& progId) = 0;

  // Ends whatever the host runs outside the program, at once and without
  // telling it first (the window is closing).
  virtual void shutdown() = 0;
};

// The failure of creating an object that nobody serves.
inline Failure cannotCreateObject() {
  return {error_code::kCannotCreateObject, QStringLiteral("ActiveX component can't create object")};
}

}  // namespace platform
