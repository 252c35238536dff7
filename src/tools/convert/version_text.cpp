#include "tools/convert/version_text.h"

#include <lcms2.h>
#include <libdeflate.h>
#include <zlib.h>

namespace convert_cli {

namespace {

// LittleCMS encodes its version as major * 1000 + minor * 10 (+ patch).
std::string littleCmsVersion() {
  const int encoded = cmsGetEncodedCMMversion();
  std::string text = std::to_string(encoded / 1000) + "." + std::to_string(encoded % 1000 / 10);
  if (encoded % 10 != 0) text += "." + std::to_string(encoded % 10);
  return text;
}

}  // namespace

std::string versionText() {
  // zlib and LittleCMS say which version is loaded; libdeflate has no such
  // call, so its version is the one the program was built against.
  return std::string("tessavane-convert ") + TESSAVANE_VERSION + "\n" + "LittleCMS " + littleCmsVersion() + "\n" +
         "libdeflate " + LIBDEFLATE_VERSION_STRING + "\n" + "zlib " + zlibVersion() + "\n";
}

}  // namespace convert_cli
