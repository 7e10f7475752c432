/*
 * Checks how resources are found and turned into strings, bitmaps, icons and cursors, comparing
 * the test program with a library loaded once per suite whose resource numbers overlap the
 * program's. Each test loads from `program_`, from `module_` or from files, reads the result back
 * through gdi::Bitmap_Surface or the icon calls, and deletes what it owns. Draw_On renders an icon
 * into a memory bitmap so its transparency and scaling can be checked pixel by pixel. Several
 * tests also feed cut or altered copies of resource bytes to check that damaged data is refused.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <thread>

#include "gdi/bitmap.h"
#include "gdi/wingdi.h"
#include "resources_test.h"
#include "system/module.h"
#include "system/resource.h"
#include "win/headless.h"
#include "win/resources.h"

namespace {

// The test program's resources and those of a library that reuses its numbers.
class ResourcesTest : public ::testing::Test {
 protected:
  // The library is loaded once for the whole suite and kept in the static `module_`, so every test
  // sees the same handle; a failed load leaves it null, which the first test asserts against.
  static void SetUpTestSuite() { module_ = LoadLibraryA(QUILLEX_RESOURCES_TEST_MODULE); }
  static void TearDownTestSuite() { FreeLibrary(module_); }
  static HMODULE module_;
  // A null name gives the handle of the running executable, the test program itself.
  HMODULE program_ = GetModuleHandleA(nullptr);
};
HMODULE ResourcesTest::module_ = nullptr;

// Pixels drawn by a drawing function on a memory bitmap filled with `background`.
gdi::Surface Draw_On(int width, int height, COLORREF background, const std::function<void(HDC)>& draw) {
  // The surface is filled with `background` first, so any pixel the drawing leaves alone reads
  // back as that colour.
  gdi::Surface start(width, height, gdi::Pixel_From_Colorref(background));
  HBITMAP bitmap = gdi::Create_Bitmap(start);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  draw(dc);
  // The old object is selected back before DeleteDC so the bitmap is no longer held by the DC when
  // it is read and deleted.
  SelectObject(dc, old);
  DeleteDC(dc);
  // The pixels are copied into `out` before DeleteObject, so the returned surface does not depend
  // on the bitmap afterwards.
  gdi::Surface out = *gdi::Bitmap_Surface(bitmap);
  DeleteObject(bitmap);
  return out;
}

TEST_F(ResourcesTest, LookupsGoThroughTheModuleAsked) {
  ASSERT_NE(module_, nullptr);
  EXPECT_EQ(sys::Load_String(program_, IDS_WHERE), "from the program");
  // A null module handle is looked up as the program.
  EXPECT_EQ(sys::Load_String(nullptr, IDS_WHERE), "from the program");
  EXPECT_EQ(sys::Load_String(module_, IDS_WHERE), "from the module");
  // The module has no IDS_ACCENTED string, so the lookup yields an empty string rather than
  // falling back to the program.
  EXPECT_EQ(sys::Load_String(module_, IDS_ACCENTED), "");

  // The same bitmap number: a 64 by 16 strip in the program, a 32 by 32 picture in the module.
  HBITMAP ours = LoadBitmap(program_, MAKEINTRESOURCE(IDB_TILES));
  HBITMAP theirs = LoadBitmap(module_, MAKEINTRESOURCE(IDB_TILES));
  ASSERT_TRUE(ours && theirs);
  EXPECT_EQ(gdi::Bitmap_Surface(ours)->width, 64);
  EXPECT_EQ(gdi::Bitmap_Surface(theirs)->width, 32);
  DeleteObject(ours);
  DeleteObject(theirs);
}

TEST_F(ResourcesTest, FindResourceTellsAMissingTypeFromAMissingName) {
  HRSRC found = FindResource(program_, "named_TILES", RT_BITMAP);
  ASSERT_NE(found, nullptr);
  EXPECT_GT(SizeofResource(program_, found), 40u);
  // The program has bitmaps but none numbered 999, while it has no menus at all; the two cases set
  // different error codes, and each code is read right after its call before another call can
  // overwrite it.
  EXPECT_EQ(FindResource(program_, MAKEINTRESOURCE(999), RT_BITMAP), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
  EXPECT_EQ(FindResource(program_, MAKEINTRESOURCE(1), RT_MENU), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_RESOURCE_TYPE_NOT_FOUND);
}

TEST_F(ResourcesTest, LoadStringConvertsToWindows1252AndCutsToTheBuffer) {
  char buffer[32];
  // The 10 characters of the accented text take one byte each in Windows-1252, as the two escaped
  // bytes in the expected string show.
  EXPECT_EQ(LoadString(program_, IDS_ACCENTED, buffer, sizeof buffer), 10);
  EXPECT_STREQ(buffer, "Caf\xE9 cr\xE8me");
  // A 5-byte buffer holds 4 characters and the terminator, so "from the program" is cut to "from"
  // and the count excludes the terminator.
  EXPECT_EQ(LoadString(program_, IDS_WHERE, buffer, 5), 4);
  EXPECT_STREQ(buffer, "from");
  // A missing string returns 0 and still leaves an empty string in the buffer.
  EXPECT_EQ(LoadString(program_, 999, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(ResourcesTest, TheCurrentResourceModuleIsSwitchedPerThreadAndRestored) {
  EXPECT_EQ(AfxGetResourceHandle(), program_);
  {
    sys::Resource_Module_Scope scope(module_);
    EXPECT_EQ(AfxGetResourceHandle(), module_);
    EXPECT_EQ(sys::Load_String(AfxGetResourceHandle(), IDS_WHERE), "from the module");
    // A string only the program has is found there.
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDS_ACCENTED / 16 + 1), RT_STRING), program_);
    EXPECT_EQ(AfxFindResourceHandle(MAKEINTRESOURCE(IDS_WHERE / 16 + 1), RT_STRING), module_);
    {
      // A null scope switches back to the program until it ends, after which the outer scope's
      // module is current again.
      sys::Resource_Module_Scope inner(nullptr);
      EXPECT_EQ(AfxGetResourceHandle(), program_);
    }
    EXPECT_EQ(AfxGetResourceHandle(), module_);
    // The scope affects only this thread: a new thread still sees the program, and join makes the
    // check finish before the scope ends.
    std::thread([&] { EXPECT_EQ(AfxGetResourceHandle(), program_); }).join();
  }
  EXPECT_EQ(AfxGetResourceHandle(), program_);
  // Unlike the scope, AfxSetResourceHandle is seen by other threads, and setting null returns to
  // the program.
  AfxSetResourceHandle(module_);
  std::thread([&] { EXPECT_EQ(AfxGetResourceHandle(), module_); }).join();
  AfxSetResourceHandle(nullptr);
  EXPECT_EQ(AfxGetResourceHandle(), program_);
}

TEST_F(ResourcesTest, BitmapsKeepTheirColoursUnlessLoadFlagsMapThem) {
  HBITMAP plain = LoadBitmap(program_, MAKEINTRESOURCE(IDB_TILES));
  ASSERT_NE(plain, nullptr);
  const gdi::Surface* pixels = gdi::Bitmap_Surface(plain);
  EXPECT_EQ(pixels->Get_Pixel(0, 0), 0xC0C0C0u);
  EXPECT_EQ(pixels->Get_Pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(pixels->Get_Pixel(21, 5), 0x008000u);
  DeleteObject(plain);

  // LR_LOADMAP3DCOLORS maps the silver background at (0, 0) to the COLOR_3DFACE system colour,
  // which plain LoadBitmap leaves alone.
  auto mapped = static_cast<HBITMAP>(
      LoadImage(program_, MAKEINTRESOURCE(IDB_TILES), IMAGE_BITMAP, 0, 0, LR_LOADTRANSPARENT | LR_LOADMAP3DCOLORS));
  ASSERT_NE(mapped, nullptr);
  EXPECT_EQ(gdi::Bitmap_Surface(mapped)->Get_Pixel(0, 0), gdi::Pixel_From_Colorref(GetSysColor(COLOR_3DFACE)));
  DeleteObject(mapped);

  auto mono = static_cast<HBITMAP>(LoadImage(program_, MAKEINTRESOURCE(IDB_TILES), IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
  ASSERT_NE(mono, nullptr);
  EXPECT_EQ(gdi::Bitmap_Surface(mono)->Get_Pixel(0, 0), 0xFFFFFFu);  // silver is light
  EXPECT_EQ(gdi::Bitmap_Surface(mono)->Get_Pixel(37, 5), 0u);        // blue is dark
  DeleteObject(mono);
}

TEST_F(ResourcesTest, BitmapsLoadFromPngAndBmpFiles) {
  const std::string png = std::string(QUILLEX_ARTWORK) + "/tiles.png";
  auto from_png = static_cast<HBITMAP>(LoadImage(nullptr, png.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(from_png, nullptr);
  EXPECT_EQ(gdi::Bitmap_Surface(from_png)->Get_Pixel(5, 5), 0xFF0000u);
  DeleteObject(from_png);

  // A .bmp file: the 14-byte file header before the resource's packed bitmap.
  HRSRC found = FindResource(program_, MAKEINTRESOURCE(IDB_TILES), RT_BITMAP);
  ASSERT_NE(found, nullptr);
  const auto* dib = static_cast<const char*>(LockResource(LoadResource(program_, found)));
  // The 14-byte file header is "BM" followed by 12 zero bytes, so its size and pixel-offset fields
  // are zero; the loader is expected to accept that and find the pixels after the bitmap header.
  std::string file = "BM" + std::string(12, '\0') + std::string(dib, SizeofResource(program_, found));
  const std::string bmp = ::testing::TempDir() + "/tiles.bmp";
  { std::ofstream(bmp, std::ios::binary) << file; }
  auto from_bmp = static_cast<HBITMAP>(LoadImage(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
  ASSERT_NE(from_bmp, nullptr);
  EXPECT_EQ(gdi::Bitmap_Surface(from_bmp)->Get_Pixel(21, 5), 0x008000u);
  DeleteObject(from_bmp);
  { std::ofstream(bmp, std::ios::binary) << file.substr(0, 60); }  // cut short
  EXPECT_EQ(LoadImage(nullptr, bmp.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE), nullptr);
  std::remove(bmp.c_str());
  // Asking for an icon from a PNG file fails instead of converting the picture.
  EXPECT_EQ(LoadImage(nullptr, png.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

TEST_F(ResourcesTest, StockIconsAreSharedAndDrawThroughTheirMask) {
  HICON stop = LoadIcon(nullptr, IDI_HAND);
  ASSERT_NE(stop, nullptr);
  // IDI_ERROR and IDI_HAND give the same shared handle.
  EXPECT_EQ(LoadIcon(nullptr, IDI_ERROR), stop);
  EXPECT_FALSE(DestroyIcon(stop));  // shared: the loader keeps it
  for (LPCSTR stock : {IDI_APPLICATION, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK})
    EXPECT_NE(LoadIcon(nullptr, stock), nullptr);
  // A number the loader has no stock icon for returns null.
  EXPECT_EQ(LoadIcon(nullptr, MAKEINTRESOURCE(32600)), nullptr);
  SIZE size;
  ASSERT_TRUE(win::Icon_Size(stop, &size));
  EXPECT_EQ(size, (SIZE{32, 32}));

  gdi::Surface drawn = Draw_On(32, 32, RGB(0, 128, 128), [&](HDC dc) { DrawIcon(dc, 0, 0, stop); });
  EXPECT_EQ(drawn.Get_Pixel(0, 0), 0x008080u);  // transparent corner
  EXPECT_EQ(drawn.Get_Pixel(15, 4), 0xFF0000u);  // the red disc
  EXPECT_EQ(drawn.Get_Pixel(15, 15), 0xFFFFFFu);  // the white cross
  // DrawIconEx scales; a brush fills behind.
  gdi::Surface small = Draw_On(32, 32, RGB(0, 0, 0), [&](HDC dc) {
    // Scaling halves coordinates, so the disc pixel at (15, 4) lands at (7, 2); the brush fills
    // only the 16 by 16 square, so (20, 20) keeps the black background.
    DrawIconEx(dc, 0, 0, stop, 16, 16, 0, GetSysColorBrush(COLOR_WINDOW), DI_NORMAL);
  });
  EXPECT_EQ(small.Get_Pixel(7, 2), 0xFF0000u);
  EXPECT_EQ(small.Get_Pixel(20, 20), 0u);
}

TEST_F(ResourcesTest, OwnedIconsAreCopiesTheCallerDestroys) {
  // Without LR_SHARED each LoadImage call makes a new icon of the asked 16 by 16 size.
  auto icon = static_cast<HICON>(LoadImage(program_, MAKEINTRESOURCE(IDI_TEST_GALLERY), IMAGE_ICON, 16, 16, 0));
  ASSERT_NE(icon, nullptr);
  EXPECT_NE(LoadImage(program_, MAKEINTRESOURCE(IDI_TEST_GALLERY), IMAGE_ICON, 16, 16, 0), nullptr);
  SIZE size;
  ASSERT_TRUE(win::Icon_Size(icon, &size));
  EXPECT_EQ(size, (SIZE{16, 16}));
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(icon, &info));
  EXPECT_TRUE(info.fIcon);
  EXPECT_EQ(gdi::Bitmap_Surface(info.hbmMask)->Get_Pixel(0, 0), 0xFFFFFFu);  // the corner is transparent
  // GetIconInfo hands back bitmaps owned by the caller; they are deleted right after
  // CreateIconIndirect, and the copy is still expected to be destroyable.
  HICON copy = CreateIconIndirect(&info);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_TRUE(DestroyIcon(copy));
  EXPECT_TRUE(DestroyIcon(icon));
  // The second DestroyIcon fails because the handle is already gone, and its size can no longer be
  // read.
  EXPECT_FALSE(DestroyIcon(icon));
  EXPECT_FALSE(win::Icon_Size(icon, &size));
}

TEST_F(ResourcesTest, CursorsCarryTheirHotSpotAndNumber) {
  HCURSOR cross = LoadCursor(program_, MAKEINTRESOURCE(IDC_TEST_CROSS));
  ASSERT_NE(cross, nullptr);
  // Cursors loaded by number return the same handle each time, unlike the owned icons above.
  EXPECT_EQ(LoadCursor(program_, MAKEINTRESOURCE(IDC_TEST_CROSS)), cross);
  EXPECT_EQ(win::Cursor_Id(cross), IDC_TEST_CROSS);
  ICONINFO info;
  ASSERT_TRUE(GetIconInfo(cross, &info));
  EXPECT_FALSE(info.fIcon);
  EXPECT_EQ(info.xHotspot, 7u);
  EXPECT_EQ(info.yHotspot, 7u);
  DeleteObject(info.hbmMask);
  DeleteObject(info.hbmColor);
  EXPECT_EQ(win::Cursor_Id(LoadCursor(nullptr, IDC_WAIT)), 32514);
  EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), LoadCursor(nullptr, IDC_WAIT));
  EXPECT_EQ(LoadCursor(program_, MAKEINTRESOURCE(999)), nullptr);
}

TEST_F(ResourcesTest, DamagedIconImagesAreRefused) {
  HRSRC group = FindResource(program_, MAKEINTRESOURCE(IDI_TEST_GALLERY), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* directory = static_cast<const BYTE*>(LockResource(LoadResource(program_, group)));
  // Picks from the group directory the resource number of the RT_ICON image to load.
  const int image_id = LookupIconIdFromDirectoryEx(directory, SizeofResource(program_, group), TRUE, 0, 0, 0);
  // A group directory is a 6-byte header and 14-byte entries, so one entry needs 20 bytes and 19
  // cuts it.
  EXPECT_EQ(LookupIconIdFromDirectoryEx(directory, 19, TRUE, 0, 0, 0), 0);  // the entry is cut
  EXPECT_EQ(LookupIconIdFromDirectoryEx(directory, 20, FALSE, 0, 0, 0), 0);  // not a cursor directory
  HRSRC image = FindResource(program_, MAKEINTRESOURCE(image_id), RT_ICON);
  ASSERT_NE(image, nullptr);
  const auto* bits = static_cast<const BYTE*>(LockResource(LoadResource(program_, image)));
  const DWORD size = SizeofResource(program_, image);
  // 39 bytes is one short of the 40-byte bitmap header and 40 is the header with no pixels; every
  // cut, down to one byte short, must give null.
  for (DWORD cut : {0u, 39u, 40u, size / 2, size - 1}) EXPECT_EQ(CreateIconFromResourceEx(bits, cut, TRUE, 0, 0, 0, 0), nullptr) << cut;
  std::vector<BYTE> tall(bits, bits + size);
  // Byte 9 is the second byte of the little-endian height field at offset 8 of the bitmap header.
  tall[9] = 0x40;  // a height of 16384 rows with the bytes of 32
  EXPECT_EQ(CreateIconFromResourceEx(tall.data(), size, TRUE, 0, 0, 0, 0), nullptr);
  HICON whole = CreateIconFromResourceEx(bits, size, TRUE, 0, 0, 0, 0);
  EXPECT_NE(whole, nullptr);
  DestroyIcon(whole);
}

}  // namespace
