#pragma once
// What a result may be written over. A result only ever replaces an earlier
// PNG: any other file at its name (a text, another picture, a document that
// merely bears the name) is an owner's, which no conversion may destroy.
#include <string>

namespace engine {

// The eight bytes every PNG file starts with.
inline constexpr unsigned char kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

enum class DestinationContent {
  Nothing,  // no file is there: the result is created
  Png,      // a regular file that starts with the PNG signature
  Folder,
  OtherFile,     // a regular file of any other content, an empty one included
  SpecialFile,   // a device, a named pipe or a socket
  DanglingLink,  // a symbolic link that leads nowhere
  Unreadable,    // a regular file whose first bytes cannot be read
};

// Looks at what `path` leads to (through symbolic links) without changing
// it. A name whose folder is missing or cannot be searched counts as
// Nothing: creating the result reports that.
DestinationContent examineDestination(const std::string& path);

// True when `path` leads to a regular file that starts with the PNG
// signature.
bool isPngFile(const std::string& path);

// Throws Error naming `path` and what is there unless it is nothing or a
// PNG. Folders are refused as well.
void refuseReplacingNonPng(const std::string& path);

}  // namespace engine
