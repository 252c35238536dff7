#pragma once
// Automation objects reached by name at run time (late binding): the image
// editor's application, its documents and its save options. The logic names
// every member as text and passes its arguments as QVariants; an argument or
// result that is itself an object travels as an AutomationRef inside the
// QVariant. Every call may fail with a platform::Failure whose description is
// what the server said, ready for the error report.
#include "platform/failure.h"

#include <QMetaType>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>

namespace platform {

class AutomationObject {
 public:
  virtual ~AutomationObject() = default;

  // Calls a method; its result is empty when the method gives none. Member
  // names are compared without regard to letter case, as dispatch does.
  virtual QVariant invoke(const QString& member, const QVariantList& args) = 0;

  // Sets a property.
  virtual void setProperty(const QString& name, const QVariant& value) = 0;
};

using AutomationRef = std::shared_ptr<AutomationObject>;

}  // namespace platform

Q_DECLARE_METATYPE(platform::AutomationRef)

namespace platform {

// An argument or result that holds an object.
inline QVariant objectVariant(const AutomationRef& object) { return QVariant::fromValue(object); }

// The object a variant holds: empty when the variant is empty; raises
// typeMismatch() when it holds something else.
inline AutomationRef objectFromVariant(const QVariant& value) {
  if (!value.isValid()) return {};
  if (value.metaType() != QMetaType::fromType<AutomationRef>()) throw typeMismatch();
  return value.value<AutomationRef>();
}

}  // namespace platform
