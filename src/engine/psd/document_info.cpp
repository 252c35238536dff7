#include "engine/psd/document_info.h"

namespace engine {

const char* colorModeName(ColorMode mode) {
  switch (mode) {
    case ColorMode::Bitmap: return "Bitmap";
    case ColorMode::Grayscale: return "Grayscale";
    case ColorMode::Indexed: return "Indexed Color";
    case ColorMode::Rgb: return "RGB";
    case ColorMode::Cmyk: return "CMYK";
    case ColorMode::Multichannel: return "Multichannel";
    case ColorMode::Duotone: return "Duotone";
    case ColorMode::Lab: return "Lab";
  }
  return "unknown";
}

std::optional<Compression> compressionFromField(uint16_t field) {
  for (Compression c : {Compression::Raw, Compression::Rle, Compression::Zip, Compression::ZipPrediction}) {
    if (field == static_cast<uint16_t>(c)) return c;
  }
  return std::nullopt;
}

}  // namespace engine
