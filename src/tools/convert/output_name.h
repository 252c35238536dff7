#pragma once
// Where a converted document goes and what it is called: the file name less
// its last extension, plus ".png". "a.b.psd" gives "a.b.png", "name." gives
// "name.png". A name without an extension is kept whole: "photo" gives
// "photo.png", and so does a hidden file's, whose only dot is its first
// character (".psd" gives ".psd.png"), so no such document's result is the
// nameless ".png" of every other.
#include <filesystem>
#include <string>

namespace convert_cli {

// The result's file name for a source file name (no folders).
std::string pngFileNameFor(const std::string& sourceFileName);

// The result's path: in `outputFolder`, or beside the source when it is empty.
std::filesystem::path pngPathFor(const std::filesystem::path& source, const std::filesystem::path& outputFolder);

}  // namespace convert_cli
