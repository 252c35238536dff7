#include "psd_writer/layer_effects.h"

#include "psd_writer/byte_writer.h"
#include "psd_writer/layer_section.h"

namespace psdwriter {

std::vector<Item> effectBasics(bool enabled, double opacityPercent, double r, double g, double b) {
  return {boolean("enab", enabled), enumeration("Md  ", "BlnM", "Nrml"), percent("Opct", opacityPercent),
          rgb("Clr ", r, g, b)};
}

std::vector<Item> patternOverlay(const std::string& id, double scalePercent) {
  return {boolean("enab", true),         enumeration("Md  ", "BlnM", "Nrml"),
          percent("Opct", 100),          object("Ptrn", "Ptrn", {text("Idnt", id)}),
          percent("Scl ", scalePercent), boolean("Algn", true)};
}

std::vector<uint8_t> effectsOrigin(double x, double y) {
  ByteWriter w;
  w.f64(x);
  w.f64(y);
  return w.take();
}

std::vector<uint8_t> patternFillSettings(const std::string& id, double scalePercent, double phaseX, double phaseY) {
  return versionedDescriptor(
      "null", {object("Ptrn", "Ptrn", {text("Nm  ", "Tile"), text("Idnt", id)}), percent("Scl ", scalePercent),
               object("phase", "Pnt ", {number("Hrzn", phaseX), number("Vrtc", phaseY)})});
}

std::vector<uint8_t> effectsBlock(const std::vector<Item>& effects, bool master) {
  ByteWriter w;
  w.u32(0);
  w.u32(16);
  std::vector<Item> items{percent("Scl ", 100), boolean("masterFXSwitch", master)};
  items.insert(items.end(), effects.begin(), effects.end());
  writeDescriptor(w, "null", items);
  return w.take();
}

std::vector<uint8_t> patternBlock(const std::string& id, uint16_t width, uint16_t height,
                                  const std::vector<uint8_t>& rgb) {
  // The channels: a "virtual memory array list" of three raw 8-bit channels
  // and two absent masks.
  ByteWriter list;
  const auto rect = [&](ByteOutput& o) {
    for (uint32_t v : {0u, 0u, uint32_t{height}, uint32_t{width}}) o.u32(v);
  };
  rect(list);
  list.u32(3);  // channels
  for (unsigned c = 0; c < 3; ++c) {
    ByteWriter array;
    array.u32(8);
    rect(array);
    array.u16(8);  // depth
    array.u8(0);   // raw
    for (size_t i = 0; i < size_t{width} * height; ++i) array.u8(rgb[i * 3 + c]);
    list.u32(1);  // written
    list.u32(static_cast<uint32_t>(array.size()));
    list.append(array.bytes());
  }
  list.u32(0);  // the masks: not written
  list.u32(0);

  ByteWriter pattern;
  pattern.u32(1);  // version
  pattern.u32(3);  // RGB
  pattern.u16(height);
  pattern.u16(width);
  pattern.u32(0);  // empty name
  pattern.u8(static_cast<uint8_t>(id.size()));
  pattern.text(id);
  pattern.u32(3);  // list version
  pattern.u32(static_cast<uint32_t>(list.size()));
  pattern.append(list.bytes());

  ByteWriter data;
  data.u32(static_cast<uint32_t>(pattern.size()));
  data.append(pattern.bytes());
  return taggedBlock("Patt", data.bytes());
}

}  // namespace psdwriter
