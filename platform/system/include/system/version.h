#pragma once
// File version information. Each module carries a version record that the build embeds
// (quillex_version_record in cmake, or QUILLEX_VERSION_RECORD in a source file): a fixed
// marker followed by the four parts of the version. The file version functions find the first
// record in a file, so any file can be given a version by writing the record into it.

#include <cstdint>
#include <string>

#include "base/windef.h"

struct VS_FIXEDFILEINFO {
  DWORD dwSignature;  // 0xFEEF04BD
  DWORD dwStrucVersion;
  DWORD dwFileVersionMS;  // major in the high word, minor in the low word
  DWORD dwFileVersionLS;  // build in the high word, revision in the low word
  DWORD dwProductVersionMS;
  DWORD dwProductVersionLS;
  DWORD dwFileFlagsMask;
  DWORD dwFileFlags;
  DWORD dwFileOS;
  DWORD dwFileType;
  DWORD dwFileSubtype;
  DWORD dwFileDateMS;
  DWORD dwFileDateLS;
};
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// The size of the version information block, 0 when the file has no version record
// (ERROR_RESOURCE_TYPE_NOT_FOUND) or cannot be read (ERROR_FILE_NOT_FOUND). *handle is set to 0.
DWORD GetFileVersionInfoSizeA(LPCSTR file_name, LPDWORD handle);
BOOL GetFileVersionInfoA(LPCSTR file_name, DWORD handle, DWORD length, LPVOID data);
// Only the root block "\\" is answered: the VS_FIXEDFILEINFO.
BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length);

// The marker and the record's layout: 16 marker bytes, then major, minor, build and revision
// as 16-bit little-endian numbers.
#define QUILLEX_VERSION_MARKER 'Q', 'u', 'i', 'l', 'l', 'e', 'x', 'V', 'e', 'r', 's', 'i', 'o', 'n', '\x01', '\x00'
#define QUILLEX_VERSION_PART(value) static_cast<char>((value)&0xFF), static_cast<char>(((value) >> 8) & 0xFF)
#define QUILLEX_VERSION_RECORD(major, minor, build, revision)                                                        \
  [[gnu::used]] static const char quillex_version_record[24] = {                                                     \
      QUILLEX_VERSION_MARKER, QUILLEX_VERSION_PART(major), QUILLEX_VERSION_PART(minor), QUILLEX_VERSION_PART(build), \
      QUILLEX_VERSION_PART(revision)}

namespace sys {
// The bytes of a version record, for writing one into a file.
std::string Version_Record(WORD major, WORD minor, WORD build, WORD revision);
}  // namespace sys
