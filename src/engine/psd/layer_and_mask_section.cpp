#include "engine/psd/layer_and_mask_section.h"

#include <cstdlib>
#include <cstring>

#include "engine/psd/tagged_block.h"

namespace engine {
namespace {

// Reads the layer count at the start of a layer info block.
void readLayerCount(ByteCursor info, PsdSections& out) {
  out.layerInfo = {info.fileOffset(), info.remaining()};
  if (info.remaining() < 2) return;
  const int count = info.i16();
  out.info.layerCount = std::abs(count);
  out.negativeLayerCount = count < 0;
}

// Walks the global tagged blocks looking for layer info moved there (16- and
// 32-bit documents). The blocks matter only to the compositor, so a block
// that does not parse ends the walk instead of failing the document.
void findTaggedLayerInfo(ByteCursor blocks, bool psb, PsdSections& out) {
  while (blocks.remaining() >= 12) {
    const uint8_t* signature = blocks.bytes(4);
    if (std::memcmp(signature, "8BIM", 4) != 0 && std::memcmp(signature, "8B64", 4) != 0) return;
    const uint8_t* key = blocks.bytes(4);
    const uint64_t length = psb && taggedBlockHasLongLength(key) ? blocks.u64() : blocks.u32();
    if (length > blocks.remaining()) return;
    ByteCursor data = blocks.sub(length, "layer information block");
    // An "Mtrn"/"Mt16"/"Mt32" block says the merged image has transparency
    // even when the layer count is not negative.
    if (std::memcmp(key, "Mtrn", 4) == 0 || std::memcmp(key, "Mt16", 4) == 0 || std::memcmp(key, "Mt32", 4) == 0)
      out.transparencyBlock = true;
    if (std::memcmp(key, "Lr16", 4) == 0 || std::memcmp(key, "Lr32", 4) == 0 || std::memcmp(key, "Layr", 4) == 0) {
      if (out.layerInfo.length == 0) readLayerCount(data, out);
    }
    // Blocks are padded to a multiple of four bytes.
    const uint64_t pad = (4 - length % 4) % 4;
    if (pad > blocks.remaining()) return;
    blocks.skip(pad);
  }
}

}  // namespace

void readLayerAndMaskSection(ByteCursor section, PsdSections& out) {
  const bool psb = out.info.version == 2;
  if (section.remaining() == 0) return;

  const uint64_t infoLength = psb ? section.u64() : section.u32();
  ByteCursor info = section.sub(infoLength, "layer info");
  if (infoLength > 0) readLayerCount(info, out);
  // What follows matters only to the compositor; some writers get its
  // lengths wrong, so a short remainder ends the reading here.
  if (section.remaining() < 4) return;
  const uint32_t maskLength = section.u32();
  if (maskLength > section.remaining()) return;
  section.skip(maskLength);

  out.taggedBlocks = {section.fileOffset(), section.remaining()};
  findTaggedLayerInfo(section, psb, out);
}

}  // namespace engine
