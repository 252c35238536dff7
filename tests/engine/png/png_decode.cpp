#include "engine/png/png_decode.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <cstring>

namespace testpng {

namespace {

struct Reader {
  const std::vector<uint8_t>* file;
  size_t pos = 0;
  std::string message;
};

void readData(png_structp png, png_bytep out, png_size_t size) {
  auto* r = static_cast<Reader*>(png_get_io_ptr(png));
  if (r->pos + size > r->file->size()) png_error(png, "read past the end of the file");
  std::memcpy(out, r->file->data() + r->pos, size);
  r->pos += size;
}

void onError(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  r->message = std::string("error: ") + msg;
  png_longjmp(png, 1);
}

void onWarning(png_structp png, png_const_charp msg) {
  auto* r = static_cast<Reader*>(png_get_error_ptr(png));
  r->message = std::string("warning: ") + msg;
  png_longjmp(png, 1);
}

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

Decoded decodePng(const std::vector<uint8_t>& file) {
  Decoded d;
  Reader reader{&file, 0, {}};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &reader, onError, onWarning);
  png_infop info = png_create_info_struct(png);
  std::vector<png_bytep> pointers;
  if (setjmp(png_jmpbuf(png))) {
    d.ok = false;
    d.error = reader.message;
    png_destroy_read_struct(&png, &info, nullptr);
    return d;
  }
  png_set_read_fn(png, &reader, readData);
  png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
  png_set_benign_errors(png, 0);
  png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
  png_read_info(png, info);
  png_uint_32 w = 0, h = 0;
  int depth = 0, type = 0, interlace = 0;
  png_get_IHDR(png, info, &w, &h, &depth, &type, &interlace, nullptr, nullptr);
  d.width = w;
  d.height = h;
  d.bitDepth = depth;
  d.colorType = type;
  d.interlace = interlace;
  if (interlace != PNG_INTERLACE_NONE) png_set_interlace_handling(png);
  png_read_update_info(png, info);

  png_colorp plte = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &plte, &entries))
    for (int i = 0; i < entries; ++i) d.palette.insert(d.palette.end(), {plte[i].red, plte[i].green, plte[i].blue});
  png_bytep trnsAlpha = nullptr;
  int trnsCount = 0;
  png_color_16p trnsColor = nullptr;
  if (png_get_tRNS(png, info, &trnsAlpha, &trnsCount, &trnsColor)) {
    if (type == PNG_COLOR_TYPE_PALETTE) {
      d.transparency.assign(trnsAlpha, trnsAlpha + trnsCount);
    } else if (type == PNG_COLOR_TYPE_GRAY) {
      d.transparency = {uint8_t(trnsColor->gray >> 8), uint8_t(trnsColor->gray)};
    } else {
      d.transparency = {uint8_t(trnsColor->red >> 8), uint8_t(trnsColor->red),       uint8_t(trnsColor->green >> 8),
                        uint8_t(trnsColor->green),    uint8_t(trnsColor->blue >> 8), uint8_t(trnsColor->blue)};
    }
  }
  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileSize = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
    d.iccName = name;
    d.iccProfile.assign(profile, profile + profileSize);
  }
  int intent = 0;
  d.srgb = png_get_sRGB(png, info, &intent) != 0;
  png_uint_32 px = 0, py = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &px, &py, &unit)) {
    d.hasPhys = true;
    d.physX = px;
    d.physY = py;
  }

  const size_t rowBytes = png_get_rowbytes(png, info);
  d.rows.assign(h, std::vector<uint8_t>(rowBytes));
  pointers.resize(h);
  for (png_uint_32 y = 0; y < h; ++y) pointers[y] = d.rows[y].data();
  png_read_image(png, pointers.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  d.ok = true;
  return d;
}

std::vector<std::string> chunkTypes(const std::vector<uint8_t>& file) {
  std::vector<std::string> types;
  size_t pos = 8;
  while (pos + 12 <= file.size()) {
    const uint32_t length = be32(&file[pos]);
    types.emplace_back(reinterpret_cast<const char*>(&file[pos + 4]), 4);
    pos += 12 + size_t{length};
  }
  if (pos != file.size()) types.emplace_back("<trailing garbage>");
  return types;
}

long long inflateIdat(const std::vector<uint8_t>& file) {
  std::vector<uint8_t> idat;
  size_t pos = 8;
  while (pos + 12 <= file.size()) {
    const uint32_t length = be32(&file[pos]);
    if (std::memcmp(&file[pos + 4], "IDAT", 4) == 0)
      idat.insert(idat.end(), file.begin() + static_cast<long>(pos + 8),
                  file.begin() + static_cast<long>(pos + 8 + length));
    pos += 12 + size_t{length};
  }
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return -1;
  std::vector<uint8_t> out(1 << 16);
  z.next_in = idat.data();
  z.avail_in = static_cast<uInt>(idat.size());
  long long total = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    rc = inflate(&z, Z_NO_FLUSH);
    total += static_cast<long long>(out.size() - z.avail_out);
  }
  const bool clean = rc == Z_STREAM_END && z.avail_in == 0;
  inflateEnd(&z);
  return clean ? total : -1;
}

}  // namespace testpng
