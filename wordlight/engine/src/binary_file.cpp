/*
 * Reads and writes the fields of the per-user files in little-endian, length-prefixed form, and
 * reads or replaces a whole file. Each read checks for room first, and a counted string that is
 * cut short rewinds to its start, so damaged bytes give false and never a short value.
 */
#include "binary_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/files.h"

namespace wordlight {

bool ByteReader::Read_Bytes(size_t count, std::string_view& out) {
  if (count > Remaining()) return false;
  out = bytes_.substr(position_, count);
  position_ += count;
  return true;
}

bool ByteReader::Read_U32(uint32_t& out) {
  std::string_view raw;
  if (!Read_Bytes(4, raw)) return false;
  out = 0;
  // Byte 0 is least significant: bytes 01 02 03 04 give 0x04030201.
  for (int i = 3; i >= 0; --i) out = (out << 8) | static_cast<uint8_t>(raw[i]);
  return true;
}

bool ByteReader::Read_I32(int32_t& out) {
  uint32_t value;
  if (!Read_U32(value)) return false;
  out = static_cast<int32_t>(value);
  return true;
}

bool ByteReader::Read_Counted_String(std::string& out) {
  const size_t start = position_;
  std::string_view raw;
  if (!Read_Bytes(1, raw)) return false;
  uint32_t length = static_cast<uint8_t>(raw[0]);
  if (length == 0xFF) {
    if (!Read_Bytes(2, raw)) {
      position_ = start;
      return false;
    }
    // A 0xFF prefix brings a 16-bit length, and a 16-bit 0xFFFF brings a 32-bit one; any failure
    // rewinds to start so no part of the prefix is consumed.
    length = static_cast<uint8_t>(raw[0]) | (static_cast<uint32_t>(static_cast<uint8_t>(raw[1])) << 8);
    if (length == 0xFFFF && !Read_U32(length)) {
      position_ = start;
      return false;
    }
  }
  // The length is checked against what remains before anything is allocated.
  if (!Read_Bytes(length, raw)) {
    position_ = start;
    return false;
  }
  out.assign(raw);
  return true;
}

void ByteWriter::Write_U32(uint32_t value) {
  for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void ByteWriter::Write_Counted_String(std::string_view text) {
  const size_t length = text.size();
  // Lengths 0 to 254 take one byte; 255 up to 0xFFFD take 0xFF and two bytes (255 is FF FF 00);
  // from 0xFFFE on, FF FF FF and four bytes, which the reader reaches through its 0xFFFF test.
  if (length < 0xFF) {
    out_.push_back(static_cast<char>(length));
  } else if (length < 0xFFFE) {
    out_.push_back('\xFF');
    out_.push_back(static_cast<char>(length & 0xFF));
    out_.push_back(static_cast<char>(length >> 8));
  } else {
    out_.append("\xFF\xFF\xFF");
    Write_U32(static_cast<uint32_t>(length));
  }
  out_.append(text);
}

FileResult Read_Locked_File(const std::string& path, bool* missing, std::string& bytes) {
  if (missing) {
    *missing = ::access(path.c_str(), F_OK) != 0 && errno == ENOENT;
    if (*missing) return {};
  }
  std::string why;
  std::optional<std::string> read = base::Read_Whole_File(path, false, &why);
  if (!read) return {FileStatus::kUnreadable, why};
  bytes = std::move(*read);
  return {};
}

FileResult Write_Locked_File(const std::string& path, std::string_view bytes) {
  if (base::Write_File_Atomically(path, bytes, 0600)) return {};
  return {FileStatus::kNotSaved, std::strerror(errno)};
}

}  // namespace wordlight
