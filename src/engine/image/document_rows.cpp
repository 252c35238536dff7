#include "engine/image/document_rows.h"

#include "engine/error.h"
#include "engine/psd/merged_image.h"

namespace engine {

bool needsComposite(const PsdSections& sections, bool forceComposite) {
  // An absent version-info resource (older writers) means the merged image
  // is all there is, and it is real.
  return forceComposite || sections.info.hasRealMergedData == false;
}

std::unique_ptr<RowSource> openDocumentRows(const MappedFile& file, const PsdSections& sections,
                                            const std::vector<uint16_t>& channels, bool forceComposite) {
  if (needsComposite(sections, forceComposite)) {
    // The stored merged image of such a document is blank (white): never
    // pass it off as the document.
    throw Error(
        "This document was saved without maximum compatibility, so it holds no usable merged image; "
        "compositing its layers is not supported yet. Re-save it in Photoshop with \"Maximize PSD and PSB "
        "File Compatibility\" turned on, or convert it again with a later version.");
  }
  return openMergedImage(file, sections, channels);
}

}  // namespace engine
