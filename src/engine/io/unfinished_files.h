#pragma once
// Temporary files that are being written when the process is told to end.
//
// A result is written to a temporary file beside its destination and renamed
// into place when complete. If the process is ended by a signal in between
// (the window stops a server that takes too long, the user presses Ctrl-C),
// the temporary file would stay behind in the user's folder. The files are
// registered here while they are written, and a termination handler removes
// them before the process ends.
#include <string>

namespace engine {

// Where a registered file is noted, for forgetting it again.
struct UnfinishedFileEntry;

// Notes a temporary file that is being written and returns its entry (null
// for a path too long to name any file). Thread-safe; there is no limit on
// how many are tracked at once.
UnfinishedFileEntry* registerUnfinishedFile(const std::string& path);

// Creates a registered file (open with O_CREAT | O_EXCL, mode 0666 less the
// umask) and returns its descriptor, or -1 with errno set. A termination
// handler running meanwhile on another thread either sees the file created
// and removes it, or keeps it from being created: a thread that would create
// one while the process is ending waits for the end instead.
int createUnfinishedFile(const std::string& path);

// The file was renamed into place or removed: no longer to be cleaned up.
// Takes the file's own entry back (null: nothing to forget). Entries are
// never looked up by name, so no thread reads the entries that other
// threads are filling or clearing.
void forgetUnfinishedFile(UnfinishedFileEntry* entry);

// Installs handlers for SIGTERM, SIGINT and SIGHUP that remove every
// registered file and then end the process as the signal would have.
void removeUnfinishedFilesOnTermination();

// Removes every registered file now (what the handlers do); for tests.
void removeUnfinishedFilesNow();

}  // namespace engine
