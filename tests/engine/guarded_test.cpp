#include "engine/guarded.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

#include "engine/base/error.h"

namespace {

constexpr const char* kOutOfMemory = "There is not enough memory for this.";

// What reaches the caller of guarded() when `work` throws: the message of
// the Error, or "not an Error" for anything else.
std::string failureSeen(const std::function<void()>& work) {
  try {
    engine::guarded(kOutOfMemory, work);
  } catch (const engine::Error& e) {
    return e.what();
  } catch (...) {
    return "not an Error";
  }
  return "no failure";
}

}  // namespace

TEST(Guarded, EveryStandardFailureReachesTheCallerAsAnError) {
  struct Case {
    const char* name;
    std::function<void()> work;
    std::string seen;
  };
  const Case cases[] = {
      {"engine's own", [] { throw engine::Error("The file is damaged."); }, "The file is damaged."},
      {"out of memory", [] { throw std::bad_alloc(); }, kOutOfMemory},
      {"a library's", [] { throw std::out_of_range("vector::at"); }, "Unexpected failure: vector::at"},
      {"not a std::exception", [] { throw 7; }, "not an Error"},
      {"none", [] {}, "no failure"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureSeen(c.work), c.seen) << c.name;
}

TEST(Guarded, PassesTheResultOfWorkThrough) {
  EXPECT_EQ(engine::guarded(kOutOfMemory, [] { return std::string("rows"); }), "rows");
}
