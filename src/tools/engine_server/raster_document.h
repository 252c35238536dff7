#pragma once
// Pictures in the raster formats Qt reads (PNG, JPEG, BMP, GIF, TIFF, WebP,
// whatever image plugins are installed), converted to PNG by the engine's
// PNG writer under the same rules as Photoshop documents.
#include "tools/engine_server/opened_document.h"

#include <QFile>
#include <QImage>

namespace engine_server {

// Reads the first picture of `file` (open, at any position; its content, not
// its name, decides the format). Throws engine::Error when no reader knows
// the content or the picture is damaged.
std::unique_ptr<OpenedDocument> openRasterDocument(const QString& path, QFile& file);

// Writes `image` as a PNG file at `destination`, refusing to replace the
// file identified by (device, inode). Grayscale stays grayscale, more than 8
// bits per channel become 16, transparency is kept; the colour profile and
// the resolution are carried over.
std::vector<std::string> writeImageAsPng(const QImage& image, const std::string& destination, uint64_t protectedDevice,
                                         uint64_t protectedInode, bool interlaced);

}  // namespace engine_server
