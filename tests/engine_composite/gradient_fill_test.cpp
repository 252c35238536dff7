// Gradient fill layers: their descriptor read, and where each pixel falls
// on the gradient.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/composite/adjustment.h"
#include "engine/io/byte_cursor.h"

namespace {

using engine::Adjustment;

// Writes descriptor items in the editor's layout.
struct Descriptor {
  // Bytes written so far, in the big-endian order that every writer below appends to.
  std::vector<uint8_t> b;
  void u32(uint32_t v) {
    // Writes the most significant byte first, so 16 becomes 00 00 00 10.
    for (int i = 3; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void id(const std::string& s) {
    // A four-character key is written as length 0 followed by its four bytes; any other length is
    // written as its count. For example, "Grad" gives 00 00 00 00 then G r a d.
    u32(s.size() == 4 ? 0 : static_cast<uint32_t>(s.size()));
    b.insert(b.end(), s.begin(), s.end());
  }
  void type(const char* t) { b.insert(b.end(), t, t + 4); }
  // An object is its name, its class key and the number of items that follow, so a reader expects
  // exactly `items` key/value pairs after it.
  void objectHeader(const std::string& cls, uint32_t items) {
    u32(0);  // empty Unicode name
    id(cls);
    u32(items);
  }
  void dbl(double v) {
    uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    // Writes the IEEE 754 bit pattern, high word first, which makes the whole double big-endian.
    u32(static_cast<uint32_t>(bits >> 32));
    u32(static_cast<uint32_t>(bits));
  }
  void number(const std::string& key, double v) { id(key), type("doub"), dbl(v); }
  void unitNumber(const std::string& key, const char* unit, double v) {
    id(key), type("UntF"), type(unit), dbl(v);
  }
  void integer(const std::string& key, int32_t v) { id(key), type("long"), u32(static_cast<uint32_t>(v)); }
  void enumeration(const std::string& key, const std::string& cls, const std::string& v) {
    id(key), type("enum"), id(cls), id(v);
  }
  // A colour stop is a 3-item object: a nested RGBC colour object with three numbers, an integer
  // location, and a midpoint that is always 50.
  void rgbStop(double r, double g, double bl, int location) {
    type("Objc");
    objectHeader("Clrt", 3);
    id("Clr "), type("Objc"), objectHeader("RGBC", 3), number("Rd  ", r), number("Grn ", g), number("Bl  ", bl);
    integer("Lctn", location);
    integer("Mdpn", 50);
  }
};

// Builds a version 16 descriptor holding angle, shape and a 2-item gradient object. Its stop list
// runs from black at location 0 to white at 4096, so position 0 is black and 1 is white.
Adjustment gradient(const char* shape, double angle) {
  Descriptor d;
  d.u32(16);  // version
  d.objectHeader("null", 3);
  d.unitNumber("Angl", "#Ang", angle);
  d.enumeration("Type", "GrdT", shape);
  d.id("Grad"), d.type("Objc"), d.objectHeader("Grdn", 2);
  d.enumeration("GrdF", "GrdF", "CstS");
  d.id("Clrs"), d.type("VlLs"), d.u32(2);
  d.rgbStop(0, 0, 0, 0);
  d.rgbStop(255, 255, 255, 4096);
  Adjustment a;
  // The descriptor is read as a "GdFl" adjustment into `a`, and only `a` is inspected afterwards.
  engine::readAdjustment(reinterpret_cast<const uint8_t*>("GdFl"),
                         engine::ByteCursor(d.b.data(), d.b.size(), 0, "gradient", false), a);
  return a;
}

TEST(GradientFill, LinearGradientRunsAlongItsAngleAcrossTheCanvas) {
  const Adjustment a = gradient("Lnr ", 0);
  ASSERT_EQ(a.kind, Adjustment::Kind::GradientFill);
  ASSERT_EQ(a.colorStops.size(), 2u);
  // At angle 0 the position follows x alone: on a canvas 100 wide, x 0, 50 and 75 give 0, 0.5 and
  // 0.75, whether y is 0 or 5.
  EXPECT_NEAR(engine::gradientPosition(a, 0, 5, 100, 10), 0.0, 1e-9);
  EXPECT_NEAR(engine::gradientPosition(a, 50, 5, 100, 10), 0.5, 1e-9);
  EXPECT_NEAR(engine::gradientPosition(a, 75, 0, 100, 10), 0.75, 1e-9);
  // At 90 degrees it runs from the bottom up.
  const Adjustment up = gradient("Lnr ", 90);
  // On a canvas 10 high, y 10 (the bottom) gives 0 and y 0 (the top) gives 1.
  EXPECT_NEAR(engine::gradientPosition(up, 3, 10, 100, 10), 0.0, 1e-9);
  EXPECT_NEAR(engine::gradientPosition(up, 3, 0, 100, 10), 1.0, 1e-9);

  float color[8];
  float opacity = 0;
  // A quarter of the way from black to white is expected to give 0.25 in the first channel, at
  // full opacity.
  engine::gradientColor(a, 0.25, engine::ColorMode::Rgb, 8, color, opacity);
  EXPECT_NEAR(color[0], 0.25f, 1e-5);
  EXPECT_FLOAT_EQ(opacity, 1.0f);
}

TEST(GradientFill, OtherShapesMeasureFromTheCentre) {
  // A reflected gradient mirrors about the centre, so x 25 and x 75 are both 0.5. A radial
  // gradient is 0 at the centre (50, 5); at (50, 35) it lies 30 away, and 30 / 50 gives the
  // expected 0.6.
  EXPECT_NEAR(engine::gradientPosition(gradient("Rflc", 0), 25, 5, 100, 10), 0.5, 1e-9);
  EXPECT_NEAR(engine::gradientPosition(gradient("Rflc", 0), 75, 5, 100, 10), 0.5, 1e-9);
  EXPECT_NEAR(engine::gradientPosition(gradient("Rdl ", 0), 50, 5, 100, 10), 0.0, 1e-9);
  EXPECT_NEAR(engine::gradientPosition(gradient("Rdl ", 0), 50, 35, 100, 10), 0.6, 1e-9);
}

TEST(GradientFill, DamagedDescriptorsRenderNothing) {
  Descriptor d;
  d.u32(16);
  d.objectHeader("null", 1);
  // Truncated input must leave the kind at None rather than yield a partly read gradient.
  d.id("Grad"), d.type("Objc"), d.objectHeader("Grdn", 5);  // items missing
  Adjustment a;
  engine::readAdjustment(reinterpret_cast<const uint8_t*>("GdFl"),
                         engine::ByteCursor(d.b.data(), d.b.size(), 0, "gradient", false), a);
  EXPECT_EQ(a.kind, Adjustment::Kind::None);
}

}  // namespace
