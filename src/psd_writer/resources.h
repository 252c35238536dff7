#pragma once
// The data of the image resources the writers use.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace psdwriter {

// Version info (1057): whether the merged image is a real rendering of the
// layers, and the name of the program that wrote the document (written as
// both writer and reader name; empty by default).
std::vector<uint8_t> versionInfoResource(bool hasRealMergedData, std::string_view programName = {});

// Resolution (1005) in pixels per inch, on both axes.
std::vector<uint8_t> resolutionResource(double ppi);

// Alpha channel names (1006): Pascal strings.
std::vector<uint8_t> alphaNamesResource(const std::vector<std::string>& names);

}  // namespace psdwriter
