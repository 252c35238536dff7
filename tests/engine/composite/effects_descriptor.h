#pragma once
// Builds the data of an "lfx2" block for the compositor's tests: u32
// version 0, u32 descriptor version 16, then a descriptor whose items are
// the master switch and one object per effect, written the way the editor
// writes them (four-letter keys, "enab", "Md  ", "Opct", "Clr ", ...).
#include <cstdint>
#include <string>
#include <vector>

namespace compositetest {

// One descriptor item: key, type and value bytes.
struct Item {
  std::vector<uint8_t> bytes;
};

Item boolean(const std::string& key, bool value);
Item percent(const std::string& key, double value);  // "UntF" "#Prc"
Item pixels(const std::string& key, double value);   // "UntF" "#Pxl"
Item angle(const std::string& key, double value);    // "UntF" "#Ang"
Item enumeration(const std::string& key, const std::string& type, const std::string& value);
Item rgb(const std::string& key, double r, double g, double b);  // an "RGBC" object
Item object(const std::string& key, const std::string& classId, const std::vector<Item>& items);

// The usual items of an effect: enabled, normal mode, opacity and colour.
std::vector<Item> effectBasics(bool enabled, double opacityPercent, double r, double g, double b);

// A "Patt" tagged block (signature, key, length, data) holding one 8-bit
// RGB pattern of `width` x `height` pixels (`rgb`: rows of R, G, B) with
// the unique id `id`, its channels raw.
std::vector<uint8_t> patternBlock(const std::string& id, uint16_t width, uint16_t height,
                                  const std::vector<uint8_t>& rgb);

// The items of a pattern overlay of pattern `id` at `scalePercent`.
std::vector<Item> patternOverlay(const std::string& id, double scalePercent);

// The lfx2 data: master switch, then the effects ("SoFi", "FrFX", ...).
std::vector<uint8_t> effectsBlock(const std::vector<Item>& effects, bool master = true);

}  // namespace compositetest
