/*
 * Reports a file's version by scanning its bytes for a record: a fixed marker followed by four
 * 16-bit little-endian parts, the form sys::Version_Record builds. Read_Version reads at most 512
 * MiB in 1 MiB chunks and fills a VS_FIXEDFILEINFO from the first complete record.
 * GetFileVersionInfoA wraps that result in a tagged block. VerQueryValueA returns a pointer into
 * the block only for a matching tag and the root query.
 */
#include "system/version.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr size_t kMarkerSize = 16;
constexpr size_t kRecordSize = kMarkerSize + 8;
constexpr size_t kChunk = 1 << 20;
constexpr size_t kMaxScanned = size_t{512} << 20;  // a version record sits well within this
constexpr char kBlockTag[8] = {'Q', 'X', 'V', 'B', 'L', 'O', 'C', 'K'};

// Kept masked, so that the reader's own file holds no marker that could be taken for a record.
constexpr unsigned char kMask = 0x5A;
constexpr unsigned char kMaskedMarker[kMarkerSize] = {
    'Q' ^ kMask, 'u' ^ kMask, 'i' ^ kMask, 'l' ^ kMask, 'l' ^ kMask, 'e' ^ kMask, 'x' ^ kMask, 'V' ^ kMask,
    'e' ^ kMask, 'r' ^ kMask, 's' ^ kMask, 'i' ^ kMask, 'o' ^ kMask, 'n' ^ kMask, 1 ^ kMask,   0 ^ kMask};

std::string Marker() {
  volatile unsigned char mask = kMask;  // not folded into a plain copy of the marker
  std::string marker(kMarkerSize, '\0');
  for (size_t i = 0; i < kMarkerSize; ++i) marker[i] = static_cast<char>(kMaskedMarker[i] ^ mask);
  return marker;
}

struct VersionBlock {
  char tag[8];
  VS_FIXEDFILEINFO info;
};

// Index 0 to 3 selects major, minor, build or revision, low byte first.
WORD Part_At(const char* record, int index) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(record + kMarkerSize + 2 * index);
  return static_cast<WORD>(bytes[0] | (bytes[1] << 8));
}

// Finds the first version record in the file.
bool Read_Version(LPCSTR file_name, VS_FIXEDFILEINFO* info) {
  int fd = file_name ? open(file_name, O_RDONLY | O_CLOEXEC) : -1;
  if (fd < 0) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  const std::string marker = Marker();
  std::vector<char> window;  // the unsearched tail of the previous chunk, then the new chunk
  std::vector<char> chunk(kChunk);
  size_t scanned = 0;
  bool found = false;
  while (!found && scanned < kMaxScanned) {
    ssize_t n = read(fd, chunk.data(), chunk.size());
    // A read error ends the scan just as end of file does.
    if (n <= 0) break;
    scanned += static_cast<size_t>(n);
    window.insert(window.end(), chunk.begin(), chunk.begin() + n);
    auto hit = std::search(window.begin(), window.end(), marker.begin(), marker.end());
    // A marker with fewer than 24 bytes after it is not yet a whole record, so the else branch
    // keeps it for the next chunk.
    if (hit != window.end() && static_cast<size_t>(window.end() - hit) >= kRecordSize) {
      const char* record = &*hit;
      *info = VS_FIXEDFILEINFO{};
      info->dwSignature = VS_FFI_SIGNATURE;
      info->dwStrucVersion = 0x00010000;
      info->dwFileVersionMS = MAKELONG(Part_At(record, 1), Part_At(record, 0));
      info->dwFileVersionLS = MAKELONG(Part_At(record, 3), Part_At(record, 2));
      info->dwProductVersionMS = info->dwFileVersionMS;
      info->dwProductVersionLS = info->dwFileVersionLS;
      found = true;
    } else {
      // Keep enough of the end for a record that straddles two chunks.
      size_t keep =
          std::min(window.size(), hit != window.end() ? static_cast<size_t>(window.end() - hit) : kRecordSize - 1);
      // Without a hit, only the last 23 bytes can hold the start of a marker that continues in the
      // next chunk. The window therefore stays near one chunk in size.
      window.erase(window.begin(), window.end() - static_cast<std::ptrdiff_t>(keep));
    }
  }
  close(fd);
  if (!found) SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
  return found;
}

}  // namespace

DWORD GetFileVersionInfoSizeA(LPCSTR file_name, LPDWORD handle) {
  if (handle) *handle = 0;
  VS_FIXEDFILEINFO info;
  // The whole file is scanned only to learn whether a record exists; the size reported is always
  // that of VersionBlock.
  return Read_Version(file_name, &info) ? sizeof(VersionBlock) : 0;
}

BOOL GetFileVersionInfoA(LPCSTR file_name, DWORD, DWORD length, LPVOID data) {
  if (!data || length < sizeof(VersionBlock)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  VersionBlock block;
  std::memcpy(block.tag, kBlockTag, sizeof block.tag);
  if (!Read_Version(file_name, &block.info)) return FALSE;
  std::memcpy(data, &block, sizeof block);
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block, LPCSTR sub_block, LPVOID* buffer, UINT* length) {
  auto* version = static_cast<const VersionBlock*>(block);
  if (!version || !sub_block || !buffer || std::memcmp(version->tag, kBlockTag, sizeof kBlockTag) != 0 ||
      std::strcmp(sub_block, "\\") != 0) {
    return FALSE;
  }
  *buffer = const_cast<VS_FIXEDFILEINFO*>(&version->info);
  if (length) *length = sizeof(VS_FIXEDFILEINFO);
  return TRUE;
}

namespace sys {

std::string Version_Record(WORD major, WORD minor, WORD build, WORD revision) {
  std::string record = Marker();
  for (WORD part : {major, minor, build, revision}) {
    record.push_back(static_cast<char>(part & 0xFF));
    record.push_back(static_cast<char>(part >> 8));
  }
  return record;
}

}  // namespace sys
