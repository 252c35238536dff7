/*
 * Builds descriptor values and items as self-contained byte vectors. Each Value is a four-letter
 * type tag followed by its data, written into a fresh ByteWriter, and each Item is a key followed
 * by a copy of a Value's bytes. Objects and lists embed bytes that are already built, so a tree is
 * assembled bottom-up, and only writeDescriptor puts it onto the caller's output.
 */
#include "psd_writer/descriptor.h"

namespace psdwriter {
namespace {

template <typename Write>
Value value(std::string_view type, Write write) {
  ByteWriter w;
  w.text(type);
  write(w);
  return {w.take()};
}

}  // namespace

void writeKey(ByteOutput& out, std::string_view id) {
  // Only an id of exactly four bytes gets a zero length; any other, even a shorter one, is written
  // with its length, so "xy" gives 00 00 00 02 and then xy.
  out.u32(id.size() == 4 ? 0 : static_cast<uint32_t>(id.size()));
  out.text(id);
}

Value booleanValue(bool v) {
  return value("bool", [v](ByteOutput& o) { o.u8(v ? 1 : 0); });
}

Value doubleValue(double v) {
  return value("doub", [v](ByteOutput& o) { o.f64(v); });
}

Value integerValue(int32_t v) {
  return value("long", [v](ByteOutput& o) { o.i32(v); });
}

Value unitValue(std::string_view unit, double v) {
  return value("UntF", [&](ByteOutput& o) {
    // The unit tag follows "UntF" directly, with no length field; the lambda's references stay
    // valid because value() calls it before returning.
    o.text(unit);
    o.f64(v);
  });
}

Value enumerationValue(std::string_view type, std::string_view v) {
  return value("enum", [&](ByteOutput& o) {
    writeKey(o, type);
    writeKey(o, v);
  });
}

Value textValue(std::string_view ascii) {
  return value("TEXT", [&](ByteOutput& o) {
    // The count includes the terminating zero: "ab" is written as 3, then 0x0061 0x0062 0x0000.
    o.u32(static_cast<uint32_t>(ascii.size() + 1));
    for (char c : ascii) o.u16(static_cast<uint8_t>(c));
    o.u16(0);
  });
}

Value objectValue(std::string_view classId, const std::vector<Item>& items) {
  return value("Objc", [&](ByteOutput& o) { writeDescriptor(o, classId, items); });
}

Value listValue(const std::vector<Value>& values) {
  return value("VlLs", [&](ByteOutput& o) {
    o.u32(static_cast<uint32_t>(values.size()));
    // Each element is a whole Value with its own type tag in front of its data; list elements
    // carry no keys.
    for (const Value& v : values) o.append(v.bytes);
  });
}

Value rawDataValue(const std::vector<uint8_t>& data) {
  return value("tdta", [&](ByteOutput& o) {
    o.u32(static_cast<uint32_t>(data.size()));
    o.append(data);
  });
}

Item item(std::string_view key, const Value& v) {
  ByteWriter w;
  writeKey(w, key);
  w.append(v.bytes);
  return {w.take()};
}

Item boolean(std::string_view key, bool v) { return item(key, booleanValue(v)); }
Item number(std::string_view key, double v) { return item(key, doubleValue(v)); }
Item integer(std::string_view key, int32_t v) { return item(key, integerValue(v)); }
Item unitFloat(std::string_view key, std::string_view unit, double v) { return item(key, unitValue(unit, v)); }
Item percent(std::string_view key, double v) { return unitFloat(key, "#Prc", v); }
Item pixels(std::string_view key, double v) { return unitFloat(key, "#Pxl", v); }
Item angle(std::string_view key, double v) { return unitFloat(key, "#Ang", v); }

Item enumeration(std::string_view key, std::string_view type, std::string_view v) {
  return item(key, enumerationValue(type, v));
}

Item text(std::string_view key, std::string_view ascii) { return item(key, textValue(ascii)); }

Item object(std::string_view key, std::string_view classId, const std::vector<Item>& items) {
  return item(key, objectValue(classId, items));
}

Item list(std::string_view key, const std::vector<Value>& values) { return item(key, listValue(values)); }

Item rgb(std::string_view key, double r, double g, double b) {
  return object(key, "RGBC", {number("Rd  ", r), number("Grn ", g), number("Bl  ", b)});
}

void writeDescriptor(ByteOutput& out, std::string_view classId, const std::vector<Item>& items) {
  // unicode writes the count 1 and one zero unit, giving 00 00 00 01 00 00.
  out.unicode(std::string_view("", 1));  // the name: only its terminating zero
  writeKey(out, classId);
  out.u32(static_cast<uint32_t>(items.size()));
  for (const Item& i : items) out.append(i.bytes);
}

std::vector<uint8_t> versionedDescriptor(std::string_view classId, const std::vector<Item>& items) {
  ByteWriter w;
  w.u32(16);
  writeDescriptor(w, classId, items);
  return w.take();
}

}  // namespace psdwriter
