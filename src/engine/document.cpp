#include "engine/document.h"

#include <algorithm>
#include <new>

#include "engine/color/row_converter.h"
#include "engine/image/document_rows.h"
#include "engine/io/mapped_file.h"
#include "engine/io/replacing_file.h"
#include "engine/png/file_sink.h"
#include "engine/png/png_writer.h"
#include "engine/psd/merged_image.h"
#include "engine/psd/psd_sections.h"

namespace engine {
namespace {

// Rows handed to the PNG writer per call: enough to keep calls few, small
// enough that the batch stays far below the writer's own strips.
constexpr size_t kBatchBytes = size_t{256} << 10;

// Runs `work`, turning failures that are not the engine's own into Errors a
// user can read, so callers see one kind of failure.
template <typename Work>
auto guarded(Work work) -> decltype(work()) {
  try {
    return work();
  } catch (const Error&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw Error("There is not enough memory to convert this document.");
  } catch (const std::exception& e) {
    throw Error(std::string("Unexpected failure: ") + e.what());
  }
}

}  // namespace

Document::Document(std::string path, std::unique_ptr<MappedFile> file, std::unique_ptr<PsdSections> sections,
                   const OpenOptions& options)
    : path_(std::move(path)), file_(std::move(file)), sections_(std::move(sections)), options_(options) {}

Document::~Document() = default;

std::unique_ptr<Document> Document::open(const std::string& path, const OpenOptions& options) {
  return guarded([&] {
    auto file = std::make_unique<MappedFile>(path);
    auto sections = std::make_unique<PsdSections>(readPsdSections(*file));
    // The merged image's layout (data sizes, the RLE row table) is checked
    // now, so a damaged file fails at open rather than halfway through a save.
    if (!needsComposite(*sections, options.forceComposite)) openMergedImage(*file, *sections, {});
    return std::unique_ptr<Document>(new Document(path, std::move(file), std::move(sections), options));
  });
}

const DocumentInfo& Document::info() const { return sections_->info; }

std::vector<std::string> Document::saveAsPng(const std::string& destination, const SaveOptions& options) {
  return guarded([&] {
    RowConverter converter(*sections_, *file_);
    auto rows = openDocumentRows(*file_, *sections_, converter.sourceChannels(), options_.forceComposite);
    PngImageSpec spec = converter.spec();
    spec.interlaced = options.interlaced;

    ReplacingFile output(destination, file_->device(), file_->inode());
    FileSink sink(output.releaseDescriptor(), destination);
    PngWriter writer(sink, spec, options.threads);

    const uint32_t height = sections_->info.height;
    const size_t pngRow = writer.rowBytes();
    const uint32_t batch = static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(height, kBatchBytes / pngRow)));
    std::vector<uint8_t> sourceRow(rows->format().rowBytes());
    std::vector<uint8_t> pngRows(pngRow * batch);
    for (uint32_t y = 0; y < height;) {
      const uint32_t n = std::min(batch, height - y);
      for (uint32_t i = 0; i < n; ++i) {
        rows->readRow(sourceRow.data());
        converter.convert(sourceRow.data(), pngRows.data() + i * pngRow);
      }
      writer.writeRows(pngRows.data(), n);
      y += n;
    }
    writer.finish();
    sink.close();
    output.commit();
    return converter.warnings();
  });
}

}  // namespace engine
