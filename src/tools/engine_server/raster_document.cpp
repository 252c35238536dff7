#include "tools/engine_server/raster_document.h"

#include "engine/base/error.h"
#include "engine/io/protected_inputs.h"
#include "engine/io/replacing_file.h"
#include "engine/png/file_sink.h"
#include "engine/png/png_writer.h"
#include "tools/engine_server/native_path.h"

#include <QColorSpace>
#include <QImageReader>

#include <sys/stat.h>

#include <cstring>

namespace engine_server {
namespace {

// Largest picture decoded, in MiB of decoded pixels: far above any photo,
// low enough that a hostile header cannot exhaust memory.
constexpr int kAllocationLimitMiB = 2048;

// The raster formats served besides Photoshop documents: pictures that
// decode without a window system (no vector formats, which need fonts).
bool isServedFormat(const QByteArray& format) {
  static const QByteArray kFormats[] = {"png", "jpeg", "jpg", "bmp", "gif", "tiff", "tif", "webp", "ppm", "pgm", "pbm"};
  const QByteArray lower = format.toLower();
  for (const QByteArray& served : kFormats) {
    if (lower == served) return true;
  }
  return false;
}

std::string text(const QString& value) { return value.toStdString(); }

class RasterDocument final : public OpenedDocument {
 public:
  RasterDocument(QImage image, uint64_t device, uint64_t inode)
      : image_(std::move(image)), device_(device), inode_(inode), protected_(engine::FileIdentity{device, inode}) {}

  std::vector<std::string> saveAsPng(const QString& destination, bool interlaced) override {
    return writeImageAsPng(image_, nativePath(destination), device_, inode_, interlaced);
  }

 private:
  QImage image_;
  uint64_t device_, inode_;
  engine::ProtectedInput protected_;  // no save of this server replaces an open document
};

bool isGray(QImage::Format format) {
  return format == QImage::Format_Grayscale8 || format == QImage::Format_Grayscale16;
}

bool isDeep(const QImage& image) {
  const QPixelFormat pixel = image.pixelFormat();
  return image.format() == QImage::Format_Grayscale16 || pixel.redSize() > 8 ||
         pixel.typeInterpretation() == QPixelFormat::FloatingPoint;
}

void putBigEndian16(uint8_t* out, uint16_t value) {
  out[0] = static_cast<uint8_t>(value >> 8);
  out[1] = static_cast<uint8_t>(value & 0xff);
}

}  // namespace

std::unique_ptr<OpenedDocument> openRasterDocument(const QString& path, QFile& file) {
  const std::string shown = text(path);
  if (!file.seek(0)) {
    throw engine::Error(shown + " is not a supported document: it cannot be read from the start.");
  }
  QImageReader reader(&file);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  QImageReader::setAllocationLimit(kAllocationLimitMiB);
  if (!reader.canRead() || !isServedFormat(reader.format())) {
    throw engine::Error(shown +
                        " is not a supported document: it is neither a Photoshop document nor a "
                        "picture in a format this program reads.");
  }
  const QString format = QString::fromLatin1(reader.format()).toUpper();
  QImage image = reader.read();
  if (image.isNull()) {
    throw engine::Error("The " + text(format) + " picture " + shown + " cannot be read: " + text(reader.errorString()) +
                        ".");
  }
  struct stat st {};
  if (::stat(nativePath(path).c_str(), &st) != 0) {
    throw engine::Error("The file " + shown + " cannot be read: " + std::strerror(errno) + ".");
  }
  return std::make_unique<RasterDocument>(std::move(image), static_cast<uint64_t>(st.st_dev),
                                          static_cast<uint64_t>(st.st_ino));
}

std::vector<std::string> writeImageAsPng(const QImage& source, const std::string& destination, uint64_t protectedDevice,
                                         uint64_t protectedInode, bool interlaced) {
  engine::PngImageSpec spec;
  spec.width = static_cast<uint32_t>(source.width());
  spec.height = static_cast<uint32_t>(source.height());
  spec.interlaced = interlaced;
  const bool alpha = source.hasAlphaChannel();
  const bool deep = isDeep(source);
  const bool gray = isGray(source.format()) && !alpha;

  QImage image;
  if (gray) {
    image = source;
    spec.colorType = engine::PngColorType::Gray;
  } else {
    image = source.convertToFormat(deep ? (alpha ? QImage::Format_RGBA64 : QImage::Format_RGBX64)
                                        : (alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888));
    spec.colorType = alpha ? engine::PngColorType::Rgba : engine::PngColorType::Rgb;
  }
  spec.bitDepth = deep ? 16 : 8;
  if (image.dotsPerMeterX() > 0 && image.dotsPerMeterY() > 0) {
    spec.pixelsPerMeterX = static_cast<uint32_t>(image.dotsPerMeterX());
    spec.pixelsPerMeterY = static_cast<uint32_t>(image.dotsPerMeterY());
  }
  const QColorSpace colorSpace = source.colorSpace();
  if (colorSpace.isValid()) {
    if (colorSpace == QColorSpace(QColorSpace::SRgb)) {
      spec.srgb = true;
    } else {
      const QByteArray icc = colorSpace.iccProfile();
      spec.iccProfile.assign(icc.begin(), icc.end());
    }
  }

  engine::ReplacingFile output(destination, protectedDevice, protectedInode);
  engine::FileSink sink(output.releaseDescriptor(), destination);
  engine::PngWriter writer(sink, spec);
  std::vector<uint8_t> row(writer.rowBytes());
  const unsigned channels = engine::pngChannels(spec.colorType);
  for (int y = 0; y < image.height(); ++y) {
    const uchar* line = image.constScanLine(y);
    if (!deep) {
      std::memcpy(row.data(), line, row.size());
    } else if (gray) {
      const auto* samples = reinterpret_cast<const uint16_t*>(line);
      for (int x = 0; x < image.width(); ++x) putBigEndian16(&row[static_cast<size_t>(x) * 2], samples[x]);
    } else {
      // RGBA64 / RGBX64: four native 16-bit samples per pixel.
      const auto* samples = reinterpret_cast<const uint16_t*>(line);
      for (int x = 0; x < image.width(); ++x) {
        for (unsigned c = 0; c < channels; ++c) {
          putBigEndian16(&row[(static_cast<size_t>(x) * channels + c) * 2], samples[x * 4 + static_cast<int>(c)]);
        }
      }
    }
    writer.writeRows(row.data(), 1);
  }
  writer.finish();
  sink.close();
  output.commit();
  return {};
}

}  // namespace engine_server
