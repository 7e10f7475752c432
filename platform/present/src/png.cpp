// PNG files through libpng's simplified interface; writes go to a temporary file in the same
// folder, flushed to disk and renamed over the target.

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

#include "present/headless.h"

namespace present {
namespace {

// Makes a rename inside `folder` durable by syncing the directory itself. An empty path stands for
// the current directory, which is what a bare file name's parent_path gives.
bool Sync_Folder(const std::filesystem::path& folder) {
  int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return false;
  bool ok = fsync(fd) == 0;
  close(fd);
  return ok;
}

}  // namespace

// Accepts only a surface whose pixel count equals width times height. Each 0xRRGGBB pixel becomes
// three bytes; for example, 0xFF8000 becomes FF 80 00.
bool Write_Png(const gdi::Surface& surface, const std::string& path) {
  if (surface.width <= 0 || surface.height <= 0 ||
      surface.pixels.size() != static_cast<size_t>(surface.width) * surface.height) {
    return false;
  }
  std::vector<png_byte> rgb(surface.pixels.size() * 3);
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    uint32_t p = surface.pixels[i];
    rgb[i * 3] = static_cast<png_byte>(p >> 16);
    rgb[i * 3 + 1] = static_cast<png_byte>(p >> 8);
    rgb[i * 3 + 2] = static_cast<png_byte>(p);
  }
  std::filesystem::path target(path);
  std::string temp_name = (target.parent_path() / (target.filename().string() + ".XXXXXX")).string();
  // mkstemp replaces the trailing XXXXXX and creates the file. Because it is created next to the
  // target, the later rename stays on one filesystem.
  int fd = mkstemp(temp_name.data());
  if (fd < 0) return false;
  FILE* file = fdopen(fd, "wb");
  if (!file) {
    close(fd);
    unlink(temp_name.c_str());
    return false;
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(surface.width);
  image.height = static_cast<png_uint_32>(surface.height);
  image.format = PNG_FORMAT_RGB;
  bool ok = png_image_write_to_stdio(&image, file, 0, rgb.data(), 0, nullptr) != 0;
  // The data is flushed and synced before the rename, so the target is never replaced by a partly
  // written file.
  ok = ok && fflush(file) == 0 && fsync(fileno(file)) == 0;
  // fclose runs even after a failure so that the descriptor is always closed.
  ok = (fclose(file) == 0) && ok;
  png_image_free(&image);
  if (ok) ok = rename(temp_name.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp_name.c_str());
    return false;
  }
  // Once the rename is done the new file is in place. A false result here means only that the
  // folder could not be synced.
  return Sync_Folder(target.parent_path());
}

std::optional<gdi::Surface> Read_Png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return std::nullopt;
  // Dimensions come from the file: refuse what could not be a picture of a screen.
  if (image.width == 0 || image.height == 0 || image.width > 16384 || image.height > 16384) {
    png_image_free(&image);
    return std::nullopt;
  }
  image.format = PNG_FORMAT_RGB;
  // With the format set to RGB, this is width × height × 3 bytes.
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  gdi::Surface surface(static_cast<int>(image.width), static_cast<int>(image.height));
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    surface.pixels[i] = (static_cast<uint32_t>(rgb[i * 3]) << 16) | (static_cast<uint32_t>(rgb[i * 3 + 1]) << 8) |
                        rgb[i * 3 + 2];
  }
  return surface;
}

}  // namespace present
