#pragma once
// One document of any folder measured as the corpus is: for the held-out
// check (bench/held-out-check), which runs composite-check once per file so
// that a document that crashes or hangs the compositor costs only itself.
#include <string>

namespace compositecheck {

// Prints one tab-separated line for `path`:
//   compared  PSNR ("exact" when identical)  share > 2 levels off  warnings (" | " between them)
//   skipped   why (no layers; no real merged image)
//   failed    the error's message
// Returns 0 for compared and skipped documents, 1 for failed ones.
int checkOneDocument(const std::string& path);

}  // namespace compositecheck
