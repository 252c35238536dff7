/*
 * Big-endian writing with two backends. Every ByteOutput helper reduces a number to bigEndian
 * bytes and a single write call; ByteWriter appends those bytes to a vector, and FileWriter
 * appends them to a buffered file while counting them in end_. Length fields take two steps:
 * lengthField writes zeros and returns their offset, and patchLength later overwrites them with
 * the distance to the current position.
 */
#include "psd_writer/byte_writer.h"

#include <cstring>
#include <fstream>
#include <stdexcept>

namespace psdwriter {
namespace {

// The low `size` bytes of `v`, most significant first.
void bigEndian(uint64_t v, int size, uint8_t* out) {
  // For size 4 and v 0x0102, byte 0 takes v >> 24 and byte 3 takes v >> 0, giving 00 00 01 02;
  // bits above the low size bytes are dropped.
  for (int i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(v >> (8 * (size - 1 - i)));
}

}  // namespace

void ByteOutput::f32(float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  u32(bits);
}

void ByteOutput::f64(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  u64(bits);
}

void ByteOutput::number(uint64_t v, int size) {
  uint8_t b[8];
  bigEndian(v, size, b);
  write(b, static_cast<size_t>(size));
}

void ByteOutput::fill(size_t count, uint8_t value) {
  uint8_t chunk[4096];
  // Only min(count, 4096) bytes are set, all the loop ever writes from; a count of 0 writes
  // nothing.
  std::memset(chunk, value, count < sizeof chunk ? count : sizeof chunk);
  while (count > 0) {
    const size_t n = count < sizeof chunk ? count : sizeof chunk;
    write(chunk, n);
    count -= n;
  }
}

void ByteOutput::padFrom(uint64_t from, unsigned unit) {
  // From 10 at position 17 with unit 4, over is 3, so one zero byte is added; an already aligned
  // position adds none.
  const uint64_t over = (position() - from) % unit;
  if (over != 0) zeros(unit - over);
}

void ByteOutput::unicode(std::string_view ascii) {
  u32(static_cast<uint32_t>(ascii.size()));
  for (char c : ascii) u16(static_cast<uint8_t>(c));
}

uint64_t ByteOutput::lengthField(int size) {
  const uint64_t at = position();
  number(0, size);
  return at;
}

void ByteOutput::patchLength(uint64_t field, int size) {
  // The field's own bytes are not counted: a 4-byte field at 100 with position 120 gets 16.
  patch(field, position() - field - static_cast<uint64_t>(size), size);
}

void ByteOutput::patch(uint64_t at, uint64_t value, int size) {
  uint8_t b[8];
  bigEndian(value, size, b);
  overwrite(at, b, static_cast<size_t>(size));
}

void ByteWriter::write(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  bytes_.insert(bytes_.end(), p, p + size);
}

void ByteWriter::overwrite(uint64_t at, const void* data, size_t size) {
  // The patched range must lie inside the bytes written so far.
  if (at + size > bytes_.size()) throw std::out_of_range("overwriting bytes that were never written");
  std::memcpy(bytes_.data() + at, data, size);
}

FileWriter::FileWriter(const std::string& path) : file_(std::fopen(path.c_str(), "wb")), path_(path) {
  if (!file_) throw std::runtime_error("cannot create " + path);
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

FileWriter::~FileWriter() {
  if (file_) std::fclose(file_);
}

void FileWriter::fail() const { throw std::runtime_error("cannot write " + path_); }

void FileWriter::write(const void* data, size_t size) {
  if (size && std::fwrite(data, 1, size, file_) != size) fail();
  end_ += size;
}

void FileWriter::overwrite(uint64_t at, const void* data, size_t size) {
  if (at + size > end_) throw std::out_of_range("overwriting bytes that were never written");
  if (fseeko(file_, static_cast<off_t>(at), SEEK_SET) != 0) fail();
  if (size && std::fwrite(data, 1, size, file_) != size) fail();
  // Seeks back to end_ so that the next write appends instead of going on after the patched bytes.
  if (fseeko(file_, static_cast<off_t>(end_), SEEK_SET) != 0) fail();
}

void FileWriter::close() {
  std::FILE* f = file_;
  // file_ is cleared before fclose, so the destructor never closes the file a second time, even
  // when fclose fails and fail() throws.
  file_ = nullptr;
  if (std::fclose(f) != 0) fail();
}

std::string writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

}  // namespace psdwriter
