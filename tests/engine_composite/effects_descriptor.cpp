#include "engine_composite/effects_descriptor.h"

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
