#include "tools/convert/thumbnail_command.h"

#include <cstdio>

#include "engine/base/error.h"
#include "engine/thumbnail.h"

namespace convert_cli {

ParsedThumbnailArguments parseThumbnailArguments(const std::vector<std::string>& args) {
  ParsedThumbnailArguments result;
  if (args.size() != 3) {
    result.error = "--thumbnail takes exactly three arguments: SIZE INPUT OUTPUT";
    return result;
  }
  const std::string& size = args[0];
  unsigned long value = 0;
  bool digits = !size.empty() && size.size() <= 6;
  for (const char c : size) digits = digits && c >= '0' && c <= '9';
  if (digits) value = std::stoul(size);
  if (!digits || value < 1 || value > engine::kMaxThumbnailSide) {
    result.error = "the thumbnail size '" + size + "' is not a whole number of pixels from 1 to " +
                   std::to_string(engine::kMaxThumbnailSide);
    return result;
  }
  if (args[1].empty() || args[2].empty()) {
    result.error = "--thumbnail needs the document and the PNG file to write";
    return result;
  }
  result.arguments = {static_cast<unsigned>(value), args[1], args[2]};
  return result;
}

std::string thumbnailUsage() {
  return "\n"
         "  tessavane-convert --thumbnail SIZE INPUT OUTPUT\n"
         "                    writes a PNG preview of INPUT, at most SIZE pixels on its\n"
         "                    longer side, to OUTPUT (for file managers' thumbnails)\n";
}

int runThumbnailCommand(const std::vector<std::string>& args) {
  const ParsedThumbnailArguments parsed = parseThumbnailArguments(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tessavane-convert: %s\nTry 'tessavane-convert --help' for more information.\n",
                 parsed.error.c_str());
    return 2;
  }
  const ThumbnailArguments& a = parsed.arguments;
  try {
    engine::writeThumbnail(a.input, a.output, a.size);
    return 0;
  } catch (const engine::Error& e) {
    std::fprintf(stderr, "tessavane-convert: %s: %s\n", a.input.c_str(), e.what());
    return 1;
  }
}

}  // namespace convert_cli
