#pragma once
// A conversion allocates and frees buffers of a megabyte or so for every
// strip of every image. glibc hands blocks that large straight back to the
// system and maps fresh ones for the next strip, so each strip paid for
// page faults and zeroed pages: a tenth of the CPU time of converting a
// 16-bit photograph. Programs that convert call this once, at start-up and
// before any thread starts, to have such blocks kept and reused instead.
// Peak memory barely moves (the same few buffers are live at any time);
// elsewhere than glibc it does nothing.
namespace engine {

void reuseFreedMemory();

}  // namespace engine
