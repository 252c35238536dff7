/*
 * Fake automation objects turn each method call into a line such as "Label.Member(arg, arg)", and
 * each property set into a line such as "Label.Name = value". Each line goes to the host's record,
 * which logs it, runs onCall and throws the first configured failure whose prefix matches. create
 * logs "create <progId>" and labels the new object with the part of the ProgID after its first
 * dot. Calling Open returns a new object labelled Document that records into the same host. An
 * argument that is a fake object prints as its label.
 */
#include "fakes/fake_automation.h"

namespace fakes {
namespace {

class FakeObject final : public platform::AutomationObject {
 public:
  FakeObject(FakeAutomationHost& host, QString label) : host_(host), label_(std::move(label)) {}

  QVariant invoke(const QString& member, const QVariantList& args) override {
    QStringList shown;
    for (const QVariant& arg : args) shown.append(describe(arg));
    host_.record(label_ + QLatin1Char('.') + member + QLatin1Char('(') + shown.join(QStringLiteral(", ")) +
                 QLatin1Char(')'));
    if (member == QLatin1String("Open")) {
      // Only "Open" returns an object; every other member returns an empty QVariant.
      return platform::objectVariant(std::make_shared<FakeObject>(host_, QStringLiteral("Document")));
    }
    return {};
  }

  void setProperty(const QString& name, const QVariant& value) override {
    host_.record(label_ + QLatin1Char('.') + name + QStringLiteral(" = ") + describe(value));
  }

  const QString& label() const { return label_; }

 private:
  static QString describe(const QVariant& value) {
    if (value.metaType() == QMetaType::fromType<platform::AutomationRef>()) {
      const auto object = value.value<platform::AutomationRef>();
      const auto* fake = dynamic_cast<const FakeObject*>(object.get());
      // A reference to anything other than a FakeObject, including an empty one, prints as
      // "Nothing".
      return fake ? fake->label() : QStringLiteral("Nothing");
    }
    if (value.metaType() == QMetaType::fromType<bool>()) {
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    return value.toString();
  }

  FakeAutomationHost& host_;
  QString label_;
};

}  // namespace

platform::AutomationRef FakeAutomationHost::create(const QString& progId) {
  record(QStringLiteral("create ") + progId);
  // section('.', 1) keeps everything after the first dot, so "A.B" gives "B" and "A.B.C" gives
  // "B.C".
  const QString label = progId.section(QLatin1Char('.'), 1);
  return std::make_shared<FakeObject>(*this, label);
}

void FakeAutomationHost::record(const QString& call) {
  calls.append(call);
  if (onCall) onCall(call);
  // Failures are checked in the order they were added, and the first matching prefix throws a copy
  // of its failure.
  for (const auto& [prefix, failure] : failures) {
    if (call.startsWith(prefix)) throw failure;
  }
}

}  // namespace fakes
