#include "engine/thumbnail_jpeg.h"

#include <cstdio>  // jpeglib.h uses FILE without including it

#include <jpeglib.h>

#include <csetjmp>
#include <string>
#include <utility>

#include "engine/base/error.h"

namespace engine {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to decode(), which turns the message into an Error there.
struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void onFatalError(j_common_ptr info) {
  auto* manager = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, manager->message);
  std::longjmp(manager->jump, 1);
}

void ignoreWarning(j_common_ptr, int) {}

// Kept free of objects with destructors, so that the jump back skips none.
// Returns an empty text on success, else libjpeg's message.
std::string decode(const uint8_t* data, size_t size, uint64_t maxPixels, RgbaPicture& out) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = onFatalError;
  errors.base.emit_message = ignoreWarning;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return errors.message[0] ? errors.message : "unreadable picture data";
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (info.num_components != 3) {
    jpeg_destroy_decompress(&info);
    return "not a picture of three colours";
  }
  if (uint64_t{info.image_width} * info.image_height > maxPixels) {
    jpeg_destroy_decompress(&info);
    return "the picture is larger than a preview can be";
  }
  info.out_color_space = JCS_EXT_RGBA;
  jpeg_start_decompress(&info);
  out.width = info.output_width;
  out.height = info.output_height;
  out.pixels.resize(size_t{out.width} * out.height * 4);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = out.pixels.data() + size_t{info.output_scanline} * out.width * 4;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

}  // namespace

RgbaPicture decodeJpegThumbnail(const uint8_t* data, size_t size, bool bgr, uint64_t maxPixels) {
  RgbaPicture picture;
  const std::string problem = decode(data, size, maxPixels, picture);
  if (!problem.empty()) throw Error("The document's stored preview cannot be read: " + problem + ".");
  if (bgr) {
    for (size_t i = 0; i < picture.pixels.size(); i += 4) std::swap(picture.pixels[i], picture.pixels[i + 2]);
  }
  return picture;
}

}  // namespace engine
