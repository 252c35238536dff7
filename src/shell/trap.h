#pragma once
// The trap that runs a procedure step by step.
//
// A trapped procedure numbers its steps (100, 102, ...). When a statement
// fails, the report names the failure, the procedure and the step, and the
// procedure then goes on with the next statement: a failing condition goes on
// into its then-branch, a failing assignment keeps the old value, a failure in
// a loop body goes on with the same pass. The Trap expresses that with one
// guarded call per statement.
#include "platform/failure.h"
#include "shell/error_report.h"

#include <QString>
#include <exception>
#include <new>
#include <utility>

namespace shell {

class Trap {
 public:
  Trap(ErrorReport& report, QString location) : report_(report), location_(std::move(location)) {}

  // Runs one statement of a step. Returns false when it failed (and was
  // reported).
  template <class Statement>
  bool run(int step, Statement&& statement) {
    step_ = step;
    try {
      std::forward<Statement>(statement)();
      return true;
    } catch (const platform::Failure& failure) {
      report_.show(failure.description(), location_, step);
    } catch (const std::bad_alloc&) {
      report_.show(QStringLiteral("Out of memory"), location_, step);
    } catch (const std::exception& error) {
      report_.show(QString::fromUtf8(error.what()), location_, step);
    }
    return false;
  }

  // Evaluates the condition of an "if". A failing condition is reported and
  // answers true: execution goes on into the then-branch.
  template <class Condition>
  bool when(int step, Condition&& condition) {
    bool result = true;
    run(step, [&] { result = std::forward<Condition>(condition)(); });
    return result;
  }

  // Assigns the value of an expression to a target; a failure keeps the
  // target's previous value.
  template <class Target, class Expression>
  bool assign(int step, Target& target, Expression&& expression) {
    return run(step, [&] { target = std::forward<Expression>(expression)(); });
  }

  int currentStep() const { return step_; }
  const QString& locationString() const { return location_; }

 private:
  ErrorReport& report_;
  QString location_;
  int step_ = 0;
};

}  // namespace shell
