#pragma once
// Big-endian output, the way every number of a Photoshop document is stored,
// with length fields that are reserved first and filled in once the data
// they announce is written. ByteWriter keeps the bytes in memory; FileWriter
// streams them to a file front to back, so even a document of gigabytes
// never sits in memory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace psdwriter {

class ByteOutput {
 public:
  virtual ~ByteOutput() = default;

  virtual void write(const void* data, size_t size) = 0;
  // How many bytes have been written.
  virtual uint64_t position() const = 0;
  // Replaces bytes already written, from `at` on.
  virtual void overwrite(uint64_t at, const void* data, size_t size) = 0;

  void u8(uint8_t v) { write(&v, 1); }
  void u16(uint16_t v) { number(v, 2); }
  void i16(int16_t v) { u16(static_cast<uint16_t>(v)); }
  void u32(uint32_t v) { number(v, 4); }
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void u64(uint64_t v) { number(v, 8); }
  // IEEE floats, big-endian like the integers.
  void f32(float v);
  void f64(double v);
  // The low `size` bytes (1 to 8) of `v`.
  void number(uint64_t v, int size);
  void text(std::string_view ascii) { write(ascii.data(), ascii.size()); }
  void append(const std::vector<uint8_t>& data) { write(data.data(), data.size()); }
  void fill(size_t count, uint8_t value);
  void zeros(size_t count) { fill(count, 0); }
  // Zero bytes up to a multiple of `unit`, counted from `from`.
  void padFrom(uint64_t from, unsigned unit);
  // A Unicode string: a u32 count of UTF-16 code units, then the units.
  // ASCII text only.
  void unicode(std::string_view ascii);

  // Reserves a length field of `size` bytes (4, or 8 for some of the large
  // document format's); fill it in with patchLength.
  uint64_t lengthField(int size = 4);
  // Sets the field to the length of everything written after it.
  void patchLength(uint64_t field, int size = 4);
  // Replaces the `size`-byte number at `at`.
  void patch(uint64_t at, uint64_t value, int size);
};

class ByteWriter final : public ByteOutput {
 public:
  ByteWriter() = default;
  // Goes on from bytes written elsewhere (to patch or extend them).
  explicit ByteWriter(std::vector<uint8_t> start) : bytes_(std::move(start)) {}

  void write(const void* data, size_t size) override;
  uint64_t position() const override { return bytes_.size(); }
  void overwrite(uint64_t at, const void* data, size_t size) override;

  size_t size() const { return bytes_.size(); }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  std::vector<uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

class FileWriter final : public ByteOutput {
 public:
  // Creates (or empties) the file; throws std::runtime_error when it cannot.
  explicit FileWriter(const std::string& path);
  ~FileWriter() override;
  FileWriter(const FileWriter&) = delete;
  FileWriter& operator=(const FileWriter&) = delete;

  void write(const void* data, size_t size) override;
  uint64_t position() const override { return end_; }
  void overwrite(uint64_t at, const void* data, size_t size) override;
  // Finishes the file; throws std::runtime_error when it could not be
  // written completely.
  void close();

 private:
  void fail() const;

  std::FILE* file_;
  std::string path_;
  uint64_t end_ = 0;
};

// Writes `bytes` to a file, replacing it; returns the path. Throws
// std::runtime_error when the file cannot be written.
std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace psdwriter
