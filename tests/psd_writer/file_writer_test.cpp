// FileWriter streams a document to disk and goes back to fill in lengths
// and RLE tables: the file must hold exactly the bytes ByteWriter collects
// for the same document.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "psd_writer/byte_writer.h"
#include "psd_writer/layered_psd.h"
#include "psd_writer/psd_builder.h"

namespace {

namespace fs = std::filesystem;

class FileWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep this temporary file apart from parallel runs and
    // from the other tests here. TearDown deletes it.
    path_ = fs::temp_directory_path() / ("tessavane_psd_writer_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }
  void TearDown() override { fs::remove(path_); }

  // The tests call this only after closing the writer, so everything written has reached the file
  // before it is read back.
  std::vector<uint8_t> written() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path path_;
};

// Two layers use compression codes 1 and 2, and one has a mask, so both length fields and RLE
// tables are filled in after streaming. The version is 1 for PSD and 2 for PSB, as the trace label
// shows.
psdwriter::PsdBuilder layeredDocument(uint16_t version) {
  psdwriter::LayeredPsd doc;
  doc.width = 40;
  doc.height = 30;
  psdwriter::Layer back = doc.solid({0, 0, 30, 40}, {10, 200, 30});
  back.compression = 1;
  psdwriter::Layer square = doc.solid({5, 5, 25, 35}, {250, 20, 30}, 128);
  square.compression = 2;
  square.masks.push_back({{8, 8, 20, 20}, std::vector<uint16_t>(144, 180)});
  doc.layers = {back, square};
  psdwriter::PsdBuilder b = doc.document();
  b.version = version;
  b.compression = 1;
  b.fillPattern(7);
  return b;
}

TEST_F(FileWriterTest, WritesTheSameBytesAsMemory) {
  for (const uint16_t version : {1, 2}) {
    SCOPED_TRACE(version == 2 ? "PSB" : "PSD");
    const psdwriter::PsdBuilder b = layeredDocument(version);
    psdwriter::FileWriter file(path_.string());
    b.write(file);
    // Before closing, the writer's position must already equal the size of the in-memory build.
    EXPECT_EQ(file.position(), b.build().size());
    file.close();
    EXPECT_EQ(written(), b.build());
  }
}

TEST_F(FileWriterTest, FillsInLengthsAndRefusesToOverwriteWhatWasNeverWritten) {
  psdwriter::ByteWriter memory;
  psdwriter::FileWriter file(path_.string());
  for (psdwriter::ByteOutput* out :
       {static_cast<psdwriter::ByteOutput*>(&memory), static_cast<psdwriter::ByteOutput*>(&file)}) {
    // Both outputs take the same steps: an 8-byte length field, three text bytes, the length
    // patched to 3, then one more byte. A 4-byte patch at offset 10 would reach byte 14, past the
    // 12 bytes written, so it must throw.
    const uint64_t field = out->lengthField(8);
    out->text("abc");
    out->patchLength(field, 8);
    out->u8(7);
    EXPECT_THROW(out->patch(field + 10, 1, 4), std::out_of_range);
  }
  file.close();
  // The length 3 is stored big-endian in eight bytes, followed by the text and the trailing 7.
  EXPECT_EQ(memory.bytes(), (std::vector<uint8_t>{0, 0, 0, 0, 0, 0, 0, 3, 'a', 'b', 'c', 7}));
  EXPECT_EQ(written(), memory.bytes());
}

}  // namespace
