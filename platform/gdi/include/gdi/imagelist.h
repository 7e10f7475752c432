#pragma once
// Image lists: equal-sized images cut from strips, drawn with a transparent colour, normal,
// selected or focused.

#include "base/windef.h"

constexpr UINT ILC_MASK = 0x0001;
constexpr UINT ILC_COLOR = 0x0000;
constexpr UINT ILC_COLOR4 = 0x0004;
constexpr UINT ILC_COLOR8 = 0x0008;
constexpr UINT ILC_COLOR16 = 0x0010;
constexpr UINT ILC_COLOR24 = 0x0018;
constexpr UINT ILC_COLOR32 = 0x0020;

constexpr UINT ILD_NORMAL = 0x0000;
constexpr UINT ILD_TRANSPARENT = 0x0001;
constexpr UINT ILD_BLEND25 = 0x0002;
constexpr UINT ILD_FOCUS = 0x0002;
constexpr UINT ILD_BLEND50 = 0x0004;
constexpr UINT ILD_SELECTED = 0x0004;
constexpr UINT ILD_BLEND = 0x0004;
constexpr UINT ILD_MASK = 0x0010;

constexpr COLORREF CLR_NONE = 0xFFFFFFFF;
constexpr COLORREF CLR_DEFAULT = 0xFF000000;

// Images of width x height; with ILC_MASK each image remembers which pixels are transparent.
HIMAGELIST ImageList_Create(int width, int height, UINT flags, int initial, int grow);
BOOL ImageList_Destroy(HIMAGELIST list);
// Cuts the bitmap into as many images as fit across it (at least one, a narrower bitmap
// padded); with a mask bitmap, its white pixels are transparent. Returns the index of the first
// new image, or -1.
int ImageList_Add(HIMAGELIST list, HBITMAP image, HBITMAP mask);
// The same, with the pixels of the mask colour transparent.
int ImageList_AddMasked(HIMAGELIST list, HBITMAP image, COLORREF mask_color);
int ImageList_GetImageCount(HIMAGELIST list);
BOOL ImageList_GetIconSize(HIMAGELIST list, int* width, int* height);
// i == -1 removes every image.
BOOL ImageList_Remove(HIMAGELIST list, int index);
// The colour drawn under transparent pixels with ILD_NORMAL; CLR_NONE (the default) draws
// them transparently.
COLORREF ImageList_SetBkColor(HIMAGELIST list, COLORREF color);
COLORREF ImageList_GetBkColor(HIMAGELIST list);
// ILD_NORMAL, ILD_TRANSPARENT, ILD_MASK, and ILD_SELECTED / ILD_FOCUS, which blend the
// image 50% / 25% with the highlight colour.
BOOL ImageList_Draw(HIMAGELIST list, int index, HDC dc, int x, int y, UINT style);
