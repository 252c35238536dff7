#include "engine/guarded.h"

#include <exception>
#include <new>

#include "engine/base/error.h"

namespace engine {

void rethrowAsError(const std::string& outOfMemory) {
  try {
    throw;
  } catch (const Error&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw Error(outOfMemory);
  } catch (const std::exception& e) {
    throw Error(std::string("Unexpected failure: ") + e.what());
  }
}

}  // namespace engine
