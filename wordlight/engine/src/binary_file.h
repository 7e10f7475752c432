#pragma once
// Reading and writing the add-on's little-endian per-user files: fixed-size integers, counted
// strings (a 1-byte length below 255, else 0xFF and a 16-bit length, else 0xFF, 0xFFFF and a
// 32-bit length), and crash-safe replacement of a whole file.

#include <cstdint>
#include <string>
#include <string_view>

#include "wordlight/file_result.h"

namespace wordlight {

// Reads fields from a file's bytes. Every read checks what remains first and fails without
// consuming anything when the field would run past the end.
class ByteReader {
 public:
  explicit ByteReader(std::string_view bytes) : bytes_(bytes) {}

  bool Read_Bytes(size_t count, std::string_view& out);
  bool Read_U32(uint32_t& out);
  bool Read_I32(int32_t& out);
  bool Read_Counted_String(std::string& out);
  size_t Remaining() const { return bytes_.size() - position_; }

 private:
  std::string_view bytes_;
  size_t position_ = 0;
};

class ByteWriter {
 public:
  void Write_Bytes(std::string_view bytes) { out_.append(bytes); }
  void Write_U32(uint32_t value);
  void Write_I32(int32_t value) { Write_U32(static_cast<uint32_t>(value)); }
  void Write_Counted_String(std::string_view text);
  const std::string& Bytes() const { return out_; }

 private:
  std::string out_;
};

// A shared file's bytes, read while its lock is held. When missing is given, a file that does
// not exist is not an error: missing says so and bytes stay empty.
FileResult Read_Locked_File(const std::string& path, bool* missing, std::string& bytes);
// Replaces the file atomically with the bytes (mode 0600).
FileResult Write_Locked_File(const std::string& path, std::string_view bytes);

}  // namespace wordlight
