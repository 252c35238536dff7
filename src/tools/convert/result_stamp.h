#pragma once
// Which version of tessavane-convert wrote a result: kept in the result's
// extended attribute "user.tessavane.version", so --skip-up-to-date converts
// again what an older version wrote. File systems without extended
// attributes (some network ones) keep no stamp; their results are then
// judged by time alone.
#include <filesystem>
#include <optional>
#include <string>

namespace convert_cli {

// The version this program stamps ("0.1.0").
std::string programVersion();

// Stamps `result` with programVersion(); a file system that cannot keep the
// stamp is no error.
void stampResult(const std::filesystem::path& result);

// The version a result was stamped with; nothing when it has no stamp.
std::optional<std::string> resultStamp(const std::filesystem::path& result);

}  // namespace convert_cli
