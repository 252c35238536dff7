// A document that another program truncates, rewrites or deletes while it
// is being converted: the conversion fails with one clear message, and
// leaves neither a result nor a temporary file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "engine/document.h"
#include "engine/support/temp_folder.h"
#include "psd_writer/psd_builder.h"

namespace enginetest {
namespace {

using psdwriter::PsdBuilder;

TEST(ChangingSource, AConversionWhoseSourceChangesFailsCleanlyAndLeavesNothing) {
  const struct {
    const char* name;
    void (*change)(const std::string& path);
  } kCases[] = {
      {"truncated to half", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 400 * 1024), 0); }},
      {"truncated to nothing", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 0), 0); }},
      {"deleted", [](const std::string& path) { ASSERT_EQ(::unlink(path.c_str()), 0); }},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    TempFolder dir;
    PsdBuilder b;
    b.width = 512;  // 768 KB of uncompressed pixels: most of it past the cut
    b.height = 512;
    b.fillPattern();
    const std::string source = psdwriter::writeFile(dir.file("doc.psd"), b.build());
    auto document = engine::Document::open(source);
    c.change(source);
    try {
      document->saveAsPng(dir.file("doc.png"));
      ADD_FAILURE() << "the conversion succeeded";
    } catch (const engine::Error& error) {
      EXPECT_NE(std::string(error.what()).find("The document changed while it was being read"), std::string::npos)
          << error.what();
    }
    const std::vector<std::string> left = dir.entries();
    EXPECT_TRUE(left.empty() || left == std::vector<std::string>{"doc.psd"}) << left.size();
  }
}

}  // namespace
}  // namespace enginetest
