#include "engine/composite/effects_descriptor.h"

#include <cstring>

namespace compositetest {
namespace {

void put32(std::vector<uint8_t>& o, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(v >> s));
}

// Keys and class ids: four-letter ones as u32 0 + the letters, longer
// ones with their length.
void putId(std::vector<uint8_t>& o, const std::string& id) {
  put32(o, id.size() == 4 ? 0 : static_cast<uint32_t>(id.size()));
  o.insert(o.end(), id.begin(), id.end());
}

void putType(std::vector<uint8_t>& o, const char* type) { o.insert(o.end(), type, type + 4); }

void putDouble(std::vector<uint8_t>& o, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int s = 56; s >= 0; s -= 8) o.push_back(static_cast<uint8_t>(bits >> s));
}

Item unitFloat(const std::string& key, const char* unit, double value) {
  Item i;
  putId(i.bytes, key);
  putType(i.bytes, "UntF");
  putType(i.bytes, unit);
  putDouble(i.bytes, value);
  return i;
}

// The body of a descriptor: empty name, class id, items.
void putBody(std::vector<uint8_t>& o, const std::string& classId, const std::vector<Item>& items) {
  put32(o, 1);
  o.push_back(0), o.push_back(0);
  putId(o, classId);
  put32(o, static_cast<uint32_t>(items.size()));
  for (const auto& item : items) o.insert(o.end(), item.bytes.begin(), item.bytes.end());
}

}  // namespace

Item boolean(const std::string& key, bool value) {
  Item i;
  putId(i.bytes, key);
  putType(i.bytes, "bool");
  i.bytes.push_back(value ? 1 : 0);
  return i;
}

Item percent(const std::string& key, double value) { return unitFloat(key, "#Prc", value); }
Item pixels(const std::string& key, double value) { return unitFloat(key, "#Pxl", value); }
Item angle(const std::string& key, double value) { return unitFloat(key, "#Ang", value); }

Item enumeration(const std::string& key, const std::string& type, const std::string& value) {
  Item i;
  putId(i.bytes, key);
  putType(i.bytes, "enum");
  putId(i.bytes, type);
  putId(i.bytes, value);
  return i;
}

Item object(const std::string& key, const std::string& classId, const std::vector<Item>& items) {
  Item i;
  putId(i.bytes, key);
  putType(i.bytes, "Objc");
  putBody(i.bytes, classId, items);
  return i;
}

Item rgb(const std::string& key, double r, double g, double b) {
  auto component = [](const char* k, double v) {
    Item i;
    putId(i.bytes, k);
    putType(i.bytes, "doub");
    putDouble(i.bytes, v);
    return i;
  };
  return object(key, "RGBC", {component("Rd  ", r), component("Grn ", g), component("Bl  ", b)});
}

std::vector<Item> effectBasics(bool enabled, double opacityPercent, double r, double g, double b) {
  return {boolean("enab", enabled), enumeration("Md  ", "BlnM", "Nrml"), percent("Opct", opacityPercent),
          rgb("Clr ", r, g, b)};
}

std::vector<uint8_t> patternBlock(const std::string& id, uint16_t width, uint16_t height,
                                  const std::vector<uint8_t>& rgb) {
  std::vector<uint8_t> pattern;
  put32(pattern, 1);  // version
  put32(pattern, 3);  // RGB
  pattern.push_back(static_cast<uint8_t>(height >> 8)), pattern.push_back(static_cast<uint8_t>(height));
  pattern.push_back(static_cast<uint8_t>(width >> 8)), pattern.push_back(static_cast<uint8_t>(width));
  put32(pattern, 0);  // empty name
  pattern.push_back(static_cast<uint8_t>(id.size()));
  pattern.insert(pattern.end(), id.begin(), id.end());
  std::vector<uint8_t> list;
  for (uint32_t v : {0u, 0u, uint32_t{height}, uint32_t{width}}) put32(list, v);
  put32(list, 3);  // channels
  for (unsigned c = 0; c < 3 + 2; ++c) {
    if (c >= 3) {
      put32(list, 0);  // masks: not written
      continue;
    }
    std::vector<uint8_t> array;
    put32(array, 8);
    for (uint32_t v : {0u, 0u, uint32_t{height}, uint32_t{width}}) put32(array, v);
    array.push_back(0), array.push_back(8);  // depth
    array.push_back(0);                      // raw
    for (size_t i = 0; i < size_t{width} * height; ++i) array.push_back(rgb[i * 3 + c]);
    put32(list, 1);
    put32(list, static_cast<uint32_t>(array.size()));
    list.insert(list.end(), array.begin(), array.end());
  }
  put32(pattern, 3);  // list version
  put32(pattern, static_cast<uint32_t>(list.size()));
  pattern.insert(pattern.end(), list.begin(), list.end());
  std::vector<uint8_t> data;
  put32(data, static_cast<uint32_t>(pattern.size()));
  data.insert(data.end(), pattern.begin(), pattern.end());
  while (data.size() % 4) data.push_back(0);
  std::vector<uint8_t> block{'8', 'B', 'I', 'M', 'P', 'a', 't', 't'};
  put32(block, static_cast<uint32_t>(data.size()));
  block.insert(block.end(), data.begin(), data.end());
  return block;
}

std::vector<Item> patternOverlay(const std::string& id, double scalePercent) {
  Item idItem;
  putId(idItem.bytes, "Idnt");
  putType(idItem.bytes, "TEXT");
  put32(idItem.bytes, static_cast<uint32_t>(id.size() + 1));
  for (char ch : id) idItem.bytes.push_back(0), idItem.bytes.push_back(static_cast<uint8_t>(ch));
  idItem.bytes.push_back(0), idItem.bytes.push_back(0);
  return {boolean("enab", true), enumeration("Md  ", "BlnM", "Nrml"), percent("Opct", 100),
          object("Ptrn", "Ptrn", {idItem}), percent("Scl ", scalePercent), boolean("Algn", true)};
}

std::vector<uint8_t> effectsBlock(const std::vector<Item>& effects, bool master) {
  std::vector<uint8_t> o;
  put32(o, 0);
  put32(o, 16);
  std::vector<Item> items{percent("Scl ", 100), boolean("masterFXSwitch", master)};
  items.insert(items.end(), effects.begin(), effects.end());
  putBody(o, "null", items);
  return o;
}

}  // namespace compositetest
