/*
 * Exercises the bitmap side of the library through its public calls: blits with raster operations,
 * stretching, mirroring and colour keys; bitmaps built from 1-, 24- and 32-bit data, palettes and
 * packed DIB bytes; image lists; and PNG files. MemoryPicture puts a few listed colours into a
 * memory DC as a blit source, and a Canvas is the destination read back pixel by pixel. Each
 * expected colour is worked out by hand from the inputs.
 */
#include "gdi/bitmap.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "canvas.h"
#include "gdi/imagelist.h"
#include "gdi/png.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC with a bitmap of the given pixels (rows of COLORREFs) selected.
struct MemoryPicture {
  HDC dc;
  HBITMAP bitmap;
  HGDIOBJ old;
  // Colours fill the surface row by row, so {red, green, blue, white} at 2 x 2 puts red and green
  // on the top row.
  MemoryPicture(int width, int height, std::initializer_list<COLORREF> colors) {
    gdi::Surface surface(width, height);
    size_t i = 0;
    for (COLORREF c : colors) surface.pixels[i++] = gdi::Pixel_From_Colorref(c);
    bitmap = gdi::Create_Bitmap(surface);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bitmap);
  }
  // The original bitmap goes back in before the DC and bitmap are deleted, so the bitmap is not
  // selected when deleted.
  ~MemoryPicture() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
};

TEST(Blit, CopyAndCombine) {
  MemoryPicture picture(2, 2, {kRed, kGreen, kBlue, kWhite});
  Canvas canvas(10, 10, RGB(0x0F, 0xF0, 0x33));
  EXPECT_TRUE(BitBlt(canvas.dc, 3, 4, 2, 2, picture.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.At(3, 4), kRed);
  EXPECT_EQ(canvas.At(4, 4), kGreen);
  EXPECT_EQ(canvas.At(3, 5), kBlue);
  EXPECT_EQ(canvas.At(4, 5), kWhite);
  // Only the 2 x 2 block at (3, 4) differs from the background; the box excludes its right and
  // bottom edges.
  EXPECT_EQ(canvas.Ink_Box(RGB(0x0F, 0xF0, 0x33)), (RECT{3, 4, 5, 6}));

  const COLORREF d = RGB(0x0F, 0xF0, 0x33);
  struct Case {
    DWORD rop;
    COLORREF expected;  // red source over d
  };
  // Red over d channel by channel: AND keeps 0x0F of red and clears the rest; OR gives 0xFF with
  // green and blue kept; XOR turns red to 0xF0; NOTSRCCOPY inverts red to (0, 0xFF, 0xFF).
  const Case cases[] = {{SRCAND, RGB(0x0F, 0, 0)},
                        {SRCPAINT, RGB(0xFF, 0xF0, 0x33)},
                        {SRCINVERT, RGB(0xF0, 0xF0, 0x33)},
                        {NOTSRCCOPY, RGB(0, 0xFF, 0xFF)}};
  for (const Case& c : cases) {
    Canvas target(4, 4, d);
    BitBlt(target.dc, 0, 0, 1, 1, picture.dc, 0, 0, c.rop);
    EXPECT_EQ(target.At(0, 0), c.expected) << std::hex << c.rop;
  }
  // A source rectangle partly outside the source leaves the rest alone.
  Canvas edge(4, 4, d);
  // From (1, 1) the 2 x 2 source holds only its white pixel, so only (0, 0) is written.
  BitBlt(edge.dc, 0, 0, 4, 4, picture.dc, 1, 1, SRCCOPY);
  EXPECT_EQ(edge.At(0, 0), kWhite);
  EXPECT_EQ(edge.At(1, 1), d);
}

TEST(Blit, ScrollWithinOneSurface) {
  Canvas canvas(10, 10, kWhite);
  for (int x = 0; x < 10; ++x) SetPixel(canvas.dc, x, 0, RGB(x * 20, 0, 0));
  // Source and destination overlap on one row; each pixel must get its left neighbour's old
  // colour, so the copy must act as if the whole source were read first.
  BitBlt(canvas.dc, 1, 0, 9, 1, canvas.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 10; ++x) EXPECT_EQ(canvas.At(x, 0), RGB((x - 1) * 20, 0, 0)) << x;
}

TEST(Blit, StretchMirrorAndTransparent) {
  MemoryPicture picture(2, 2, {kRed, kGreen, kBlue, kWhite});
  Canvas canvas(10, 10, kBlack);
  // Doubling turns each source pixel into a 2 x 2 block: red top-left, green top-right, blue
  // bottom-left, white bottom-right.
  StretchBlt(canvas.dc, 0, 0, 4, 4, picture.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(canvas.At(0, 0), kRed);
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(2, 1), kGreen);
  EXPECT_EQ(canvas.At(3, 3), kWhite);
  EXPECT_EQ(canvas.At(1, 2), kBlue);
  // Shrinking picks one source pixel per destination pixel.
  StretchBlt(canvas.dc, 6, 0, 1, 1, picture.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_NE(canvas.At(6, 0), kBlack);
  // A negative destination width mirrors.
  StretchBlt(canvas.dc, 9, 5, -2, 2, picture.dc, 0, 0, 2, 2, SRCCOPY);
  EXPECT_EQ(canvas.At(7, 5), kGreen);
  EXPECT_EQ(canvas.At(8, 5), kRed);

  Canvas under(4, 4, kBlack);
  // The green pixel at (1, 0) is the key colour and is skipped, leaving black.
  TransparentBlt(under.dc, 0, 0, 2, 2, picture.dc, 0, 0, 2, 2, kGreen);
  EXPECT_EQ(under.At(0, 0), kRed);
  EXPECT_EQ(under.At(1, 0), kBlack);
  EXPECT_EQ(under.At(0, 1), kBlue);
}

TEST(Bitmaps, FormatsAndMonochromeConversion) {
  // 1 bit: rows padded to 16 bits, set bits white.
  const uint8_t mono_bits[] = {0xA0, 0x00, 0x40, 0x00};
  HBITMAP mono = CreateBitmap(3, 2, 1, 1, mono_bits);
  BITMAP info{};
  ASSERT_EQ(GetObject(mono, sizeof info, &info), static_cast<int>(sizeof info));
  EXPECT_EQ(info.bmWidth, 3);
  EXPECT_EQ(info.bmBitsPixel, 1);
  HDC memory = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(memory, mono);
  // On a colour target, black takes the text colour and white the background colour.
  Canvas canvas(4, 4, kBlack);
  SetTextColor(canvas.dc, kRed);
  SetBkColor(canvas.dc, kBlue);
  // Set bits (white) become the background blue and clear bits the text red: row 0 reads blue,
  // red, blue; row 1 red, blue.
  BitBlt(canvas.dc, 0, 0, 3, 2, memory, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.At(0, 0), kBlue);
  EXPECT_EQ(canvas.At(1, 0), kRed);
  EXPECT_EQ(canvas.At(2, 0), kBlue);
  EXPECT_EQ(canvas.At(1, 1), kBlue);
  EXPECT_EQ(canvas.At(0, 1), kRed);
  // A monochrome mask made from a colour picture: 1 where the source background colour is.
  HBITMAP mask = CreateCompatibleBitmap(memory, 4, 4);  // the memory DC holds a monochrome bitmap
  SelectObject(memory, mask);
  SetBkColor(canvas.dc, kRed);
  // Colour to monochrome: pixels equal to the source DC's background colour, now red, become white
  // and all others black, so (1, 0) is white and blue (0, 0) black.
  BitBlt(memory, 0, 0, 4, 4, canvas.dc, 0, 0, SRCCOPY);
  const gdi::Surface& mask_pixels = *gdi::Bitmap_Surface(mask);
  EXPECT_EQ(mask_pixels.Get_Pixel(1, 0), 0xFFFFFFu);
  EXPECT_EQ(mask_pixels.Get_Pixel(0, 0), 0u);
  SelectObject(memory, old);
  DeleteDC(memory);
  DeleteObject(mono);
  DeleteObject(mask);

  const uint8_t rgb[] = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0};  // B, G, R; row padded
  HBITMAP colour = CreateBitmap(2, 1, 1, 24, rgb);
  EXPECT_EQ(gdi::Bitmap_Surface(colour)->Get_Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(gdi::Bitmap_Surface(colour)->Get_Pixel(1, 0), 0x00FF00u);
  DeleteObject(colour);
  // A zero width and a very large size are both refused.
  EXPECT_EQ(CreateBitmap(0, 5, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);

  BITMAPINFO header{};
  // A negative height makes the section top-down; 3 pixels of 32 bits need no row padding, so
  // index 4 is row 1, column 1, and writes through bits show in the surface.
  header.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void* bits = nullptr;
  HBITMAP section = CreateDIBSection(nullptr, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_NE(section, nullptr);
  static_cast<uint32_t*>(bits)[4] = 0x123456;  // x 1, y 1
  EXPECT_EQ(gdi::Bitmap_Surface(section)->Get_Pixel(1, 1), 0x123456u);
  DeleteObject(section);
}

TEST(Bitmaps, SetDIBitsPalettedBottomUp) {
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colors[2];
  } info{{sizeof(BITMAPINFOHEADER), 3, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 0}, {{0, 0, 255, 0}, {255, 0, 0, 0}}};
  // Rows padded to 4 bytes, bottom row first; index 7 is outside the table (black).
  const uint8_t bits[] = {0, 1, 7, 0, 1, 1, 0, 0};
  HBITMAP bitmap = CreateBitmap(3, 2, 1, 32, nullptr);
  EXPECT_EQ(SetDIBits(nullptr, bitmap, 0, 2, bits, reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS), 2);
  const gdi::Surface& s = *gdi::Bitmap_Surface(bitmap);
  EXPECT_EQ(s.Get_Pixel(0, 1), 0xFF0000u);  // bottom row: red, blue, black
  EXPECT_EQ(s.Get_Pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(s.Get_Pixel(2, 1), 0u);
  EXPECT_EQ(s.Get_Pixel(0, 0), 0x0000FFu);  // top row: blue, blue, red
  EXPECT_EQ(s.Get_Pixel(2, 0), 0xFF0000u);
  DeleteObject(bitmap);
}

TEST(Bitmaps, PackedDibFromFileBytes) {
  // 3 x 2, 4 bits, two colours, bottom-up; rows padded to 4 bytes.
  std::vector<uint8_t> dib(sizeof(BITMAPINFOHEADER));
  const BITMAPINFOHEADER header{sizeof(BITMAPINFOHEADER), 3, 2, 1, 4, BI_RGB, 0, 0, 0, 2, 0};
  std::memcpy(dib.data(), &header, sizeof header);
  for (uint8_t byte : {0, 0, 255, 0, /* red */ 255, 0, 0, 0 /* blue */}) dib.push_back(byte);
  // 4 bits per pixel, high nibble first: 0x01, 0x00 holds indices 0, 1, 0 and 0x11, 0x00 holds 1,
  // 1, 0.
  for (uint8_t byte : {0x01, 0x00, 0, 0, /* bottom: red blue red */ 0x11, 0x00, 0, 0 /* top: blue blue red */})
    dib.push_back(byte);
  int lines = -1;
  HBITMAP bitmap = gdi::Create_Bitmap_From_Packed_Dib(dib.data() + 0, dib.size(), &lines);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(lines, 2);
  const gdi::Surface& s = *gdi::Bitmap_Surface(bitmap);
  EXPECT_EQ(s.Get_Pixel(0, 1), 0xFF0000u);
  EXPECT_EQ(s.Get_Pixel(1, 1), 0x0000FFu);
  EXPECT_EQ(s.Get_Pixel(1, 0), 0x0000FFu);
  EXPECT_EQ(s.Get_Pixel(2, 0), 0xFF0000u);
  DeleteObject(bitmap);

  // Data cut short anywhere is refused.
  EXPECT_EQ(gdi::Create_Bitmap_From_Packed_Dib(dib.data(), dib.size() - 1, &lines), nullptr);
  // A refused DIB also sets the line count to 0.
  EXPECT_EQ(lines, 0);
  // Cut inside the colour table, then shorter than the header.
  EXPECT_EQ(gdi::Create_Bitmap_From_Packed_Dib(dib.data(), sizeof(BITMAPINFOHEADER) + 4, &lines), nullptr);
  EXPECT_EQ(gdi::Create_Bitmap_From_Packed_Dib(dib.data(), 20, &lines), nullptr);
  BITMAPINFOHEADER huge = header;
  // A width of 2^30 is refused though the byte count is unchanged.
  huge.biWidth = 1 << 30;
  std::memcpy(dib.data(), &huge, sizeof huge);
  EXPECT_EQ(gdi::Create_Bitmap_From_Packed_Dib(dib.data(), dib.size(), &lines), nullptr);
}

TEST(ImageLists, StripsTransparencyAndStates) {
  // A strip of three 2 x 2 images; green is transparent.
  MemoryPicture strip(6, 2,
                      {kRed, kGreen, kBlue, kBlue, kGreen, kGreen,  //
                       kGreen, kRed, kBlue, kGreen, kWhite, kGreen});
  SelectObject(strip.dc, strip.old);  // an image list reads the bitmap directly
  // Room for 3 images, growing by 1; each AddMasked cuts the 6 x 2 strip into three 2 x 2 images
  // and returns the first one's index.
  HIMAGELIST list = ImageList_Create(2, 2, ILC_COLOR24 | ILC_MASK, 3, 1);
  EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap, kGreen), 0);
  EXPECT_EQ(ImageList_GetImageCount(list), 3);
  EXPECT_EQ(ImageList_AddMasked(list, strip.bitmap, kGreen), 3);
  EXPECT_EQ(ImageList_GetImageCount(list), 6);

  const COLORREF back = RGB(9, 9, 9);
  Canvas canvas(20, 10, back);
  // Image 0 has red on its diagonal and green elsewhere, so only the diagonal shows.
  EXPECT_TRUE(ImageList_Draw(list, 0, canvas.dc, 1, 1, ILD_NORMAL));
  EXPECT_EQ(canvas.At(1, 1), kRed);
  EXPECT_EQ(canvas.At(2, 1), back);  // transparent
  EXPECT_EQ(canvas.At(1, 2), back);
  EXPECT_EQ(canvas.At(2, 2), kRed);
  // Image 2 is green except white at its bottom-left, which lands at (5, 2).
  ImageList_Draw(list, 2, canvas.dc, 5, 1, ILD_TRANSPARENT);
  EXPECT_EQ(canvas.At(5, 1), back);
  EXPECT_EQ(canvas.At(5, 2), kWhite);

  // Selected and focused images are tinted with the highlight colour; transparency stays.
  ImageList_Draw(list, 0, canvas.dc, 8, 1, ILD_SELECTED);
  ImageList_Draw(list, 0, canvas.dc, 11, 1, ILD_FOCUS);
  EXPECT_NE(canvas.At(8, 1), kRed);
  EXPECT_NE(canvas.At(11, 1), kRed);
  EXPECT_NE(canvas.At(8, 1), canvas.At(11, 1));
  EXPECT_EQ(canvas.At(9, 1), back);

  // With a background colour, ILD_NORMAL paints the transparent pixels with it.
  ImageList_SetBkColor(list, kBlack);
  // Image 1 is blue except green at its bottom-right, which now shows black at (15, 2).
  ImageList_Draw(list, 1, canvas.dc, 14, 1, ILD_NORMAL);
  EXPECT_EQ(canvas.At(15, 2), kBlack);
  EXPECT_EQ(canvas.At(14, 2), kBlue);
  // Index 6 is past the six images, and a list can be destroyed only once.
  EXPECT_FALSE(ImageList_Draw(list, 6, canvas.dc, 0, 0, ILD_NORMAL));
  EXPECT_TRUE(ImageList_Destroy(list));
  EXPECT_FALSE(ImageList_Destroy(list));

  // A separate mask: its white pixels are transparent.
  MemoryPicture image(2, 1, {kRed, kBlue});
  MemoryPicture mask(2, 1, {kWhite, kBlack});
  SelectObject(image.dc, image.old);
  SelectObject(mask.dc, mask.old);
  HIMAGELIST masked = ImageList_Create(2, 1, ILC_MASK, 1, 1);
  // The mask's white first pixel hides red; black lets blue through.
  EXPECT_EQ(ImageList_Add(masked, image.bitmap, mask.bitmap), 0);
  Canvas small(4, 4, back);
  ImageList_Draw(masked, 0, small.dc, 0, 0, ILD_NORMAL);
  EXPECT_EQ(small.At(0, 0), back);
  EXPECT_EQ(small.At(1, 0), kBlue);
  ImageList_Destroy(masked);
}

class PngFiles : public testing::Test {
 protected:
  // Each test gets a fresh directory from mkdtemp, removed with everything in it afterwards.
  void SetUp() override {
    char pattern[] = "/tmp/gdi_png_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }
  std::string folder_;
};

TEST_F(PngFiles, RoundTripLeavesNoTemporaryFiles) {
  gdi::Surface surface(7, 3);
  // Values are masked to 24 bits so loaded pixels can equal saved ones exactly.
  for (size_t i = 0; i < surface.pixels.size(); ++i) surface.pixels[i] = static_cast<uint32_t>(i * 0x0A0B0C) & 0xFFFFFF;
  const std::string path = folder_ + "/picture.png";
  ASSERT_TRUE(gdi::Save_Png(surface, path));
  ASSERT_TRUE(gdi::Save_Png(surface, path));  // over an existing file
  gdi::Surface loaded;
  ASSERT_TRUE(gdi::Load_Png(path, &loaded));
  EXPECT_EQ(loaded.width, 7);
  EXPECT_EQ(loaded.height, 3);
  EXPECT_EQ(loaded.pixels, surface.pixels);
  // Saving twice to one path leaves exactly one file in the directory.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), std::filesystem::directory_iterator()), 1);

  HBITMAP bitmap = gdi::Load_Png_Bitmap(path);
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(gdi::Bitmap_Surface(bitmap)->pixels, surface.pixels);
  EXPECT_TRUE(gdi::Save_Png(bitmap, folder_ + "/copy.png"));
  DeleteObject(bitmap);
}

TEST_F(PngFiles, FailuresAreReported) {
  gdi::Surface surface(2, 2, 0x112233);
  // Saving into a missing directory and saving an empty surface both fail.
  EXPECT_FALSE(gdi::Save_Png(surface, folder_ + "/missing/picture.png"));
  EXPECT_FALSE(gdi::Save_Png(gdi::Surface(), folder_ + "/empty.png"));
  gdi::Surface loaded(1, 1, 0xABCDEF);
  EXPECT_FALSE(gdi::Load_Png(folder_ + "/none.png", &loaded));
  // A PNG signature followed by junk must fail without touching the output surface.
  std::ofstream(folder_ + "/bad.png") << "\x89PNG\r\n\x1a\nnot really";
  EXPECT_FALSE(gdi::Load_Png(folder_ + "/bad.png", &loaded));
  EXPECT_EQ(loaded.pixels[0], 0xABCDEFu);  // untouched
  EXPECT_EQ(gdi::Load_Png_Bitmap(folder_ + "/bad.png"), nullptr);
  // Truncated: the first half of a good file.
  ASSERT_TRUE(gdi::Save_Png(gdi::Surface(40, 40, 0x808080), folder_ + "/good.png"));
  std::ifstream good(folder_ + "/good.png", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
  // Decode_Png reads from memory; half of a valid file fails while the whole succeeds.
  EXPECT_FALSE(gdi::Decode_Png(bytes.data(), bytes.size() / 2, &loaded));
  EXPECT_TRUE(gdi::Decode_Png(bytes.data(), bytes.size(), &loaded));
}

}  // namespace
