#pragma once
// A document the server has open: a Photoshop document read by the engine, or
// a picture in another raster format read by Qt's image readers.
#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace engine_server {

class OpenedDocument {
 public:
  virtual ~OpenedDocument() = default;
  // Writes the document as a PNG file at `destination` (a temporary file
  // renamed into place; the source itself is never overwritten). Returns
  // warnings about the result. Throws engine::Error with a message for the
  // user.
  virtual std::vector<std::string> saveAsPng(const QString& destination, bool interlaced) = 0;
};

// Opens any supported document: Photoshop documents (PSD, PSB) by their
// signature, other pictures when one of Qt's image readers recognises their
// content. Throws engine::Error naming the file's problem: missing,
// unreadable, damaged, or not a supported document.
std::unique_ptr<OpenedDocument> openDocument(const QString& path);

}  // namespace engine_server
