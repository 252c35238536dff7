#pragma once
// A small CMYK output profile of our own, built with LittleCMS, so that a
// sample document can carry an embedded profile.
//
// The press it describes is an idealised one: cyan, magenta and yellow inks
// filter red, green and blue out of the paper white, black ink darkens all
// three, and the resulting sRGB colour is taken to Lab. The reverse table
// separates Lab through sRGB with full grey-component replacement.
#include <cstdint>
#include <vector>

namespace make_samples {

// The profile's bytes (ICC version 4, CMYK data, Lab connection space), with
// a fixed creation date so that every build writes the same bytes. Throws
// std::runtime_error when LittleCMS cannot build it.
std::vector<uint8_t> makeCmykProfile();

// The idealised press: ink amounts 0..1 to sRGB 0..1.
void inkToSrgb(const double ink[4], double rgb[3]);
// And back, with full grey-component replacement.
void srgbToInk(const double rgb[3], double ink[4]);

}  // namespace make_samples
