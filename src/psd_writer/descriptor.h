#pragma once
// Descriptors, the editor's typed records of keyed values (layer effects,
// fill and adjustment settings, ...), written the way the editor writes
// them. A Value is a type key and its data; an Item is a key and a Value;
// a descriptor is an empty Unicode name, a class id and its items. Keys and
// class ids of four letters are written as u32 0 and the letters, longer
// ones with their length.
#include <cstdint>
#include <string_view>
#include <vector>

#include "psd_writer/byte_writer.h"

namespace psdwriter {

struct Value {
  std::vector<uint8_t> bytes;
};

struct Item {
  std::vector<uint8_t> bytes;
};

void writeKey(ByteOutput& out, std::string_view id);

Value booleanValue(bool value);                                         // "bool"
Value doubleValue(double value);                                        // "doub"
Value integerValue(int32_t value);                                      // "long"
Value unitValue(std::string_view unit, double value);                   // "UntF", e.g. "#Prc"
Value enumerationValue(std::string_view type, std::string_view value);  // "enum"
Value textValue(std::string_view ascii);                                // "TEXT": UTF-16 with its terminating zero
Value objectValue(std::string_view classId, const std::vector<Item>& items);  // "Objc"
Value listValue(const std::vector<Value>& values);                            // "VlLs"
Value rawDataValue(const std::vector<uint8_t>& data);                         // "tdta"

Item item(std::string_view key, const Value& value);
Item boolean(std::string_view key, bool value);
Item number(std::string_view key, double value);
Item integer(std::string_view key, int32_t value);
Item unitFloat(std::string_view key, std::string_view unit, double value);
Item percent(std::string_view key, double value);  // "UntF" "#Prc"
Item pixels(std::string_view key, double value);   // "UntF" "#Pxl"
Item angle(std::string_view key, double value);    // "UntF" "#Ang"
Item enumeration(std::string_view key, std::string_view type, std::string_view value);
Item text(std::string_view key, std::string_view ascii);
Item object(std::string_view key, std::string_view classId, const std::vector<Item>& items);
Item list(std::string_view key, const std::vector<Value>& values);
Item rgb(std::string_view key, double r, double g, double b);  // an "RGBC" object of doubles

// The descriptor itself: name, class id, item count and items.
void writeDescriptor(ByteOutput& out, std::string_view classId, const std::vector<Item>& items);
// Descriptor version 16, then the descriptor: how a tagged block holds one.
std::vector<uint8_t> versionedDescriptor(std::string_view classId, const std::vector<Item>& items);

}  // namespace psdwriter
