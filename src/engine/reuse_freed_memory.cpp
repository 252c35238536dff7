#include "engine/reuse_freed_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

void reuseFreedMemory() {
#if defined(__GLIBC__)
  // Blocks up to 32 MiB come from the heap, not their own mapping, and the
  // heap keeps up to 256 MiB of free space before it shrinks.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

}  // namespace engine
