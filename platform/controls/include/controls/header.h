#pragma once
// Header controls: the row of column titles above a report list. Items carry a width, text, a
// bitmap or image (sort arrows) and the caller's lParam; the user resizes them by dragging the
// dividers and, with HDS_BUTTONS, clicks them. The parent hears of both through WM_NOTIFY and may
// refuse a change (HDN_ITEMCHANGING, HDN_BEGINTRACK).
//
// Errors: an index out of range or a null record answers FALSE (or -1 where an index is
// answered); nothing is changed.

#include "controls/common.h"
#include "gdi/imagelist.h"

inline constexpr const char* WC_HEADER = "SysHeader32";

constexpr DWORD HDS_HORZ = 0x0000;
constexpr DWORD HDS_BUTTONS = 0x0002;  // items are buttons: pressed look, HDN_ITEMCLICK
constexpr DWORD HDS_HOTTRACK = 0x0004;
constexpr DWORD HDS_HIDDEN = 0x0008;  // HDM_LAYOUT gives it no height
constexpr DWORD HDS_DRAGDROP = 0x0040;
constexpr DWORD HDS_FULLDRAG = 0x0080;  // the width follows the pointer while tracking

// HDITEM::mask: which members are read or written.
constexpr UINT HDI_WIDTH = 0x0001;
constexpr UINT HDI_HEIGHT = HDI_WIDTH;
constexpr UINT HDI_TEXT = 0x0002;
constexpr UINT HDI_FORMAT = 0x0004;
constexpr UINT HDI_LPARAM = 0x0008;
constexpr UINT HDI_BITMAP = 0x0010;
constexpr UINT HDI_IMAGE = 0x0020;
constexpr UINT HDI_ORDER = 0x0080;

// HDITEM::fmt.
constexpr int HDF_LEFT = 0x0000;
constexpr int HDF_RIGHT = 0x0001;
constexpr int HDF_CENTER = 0x0002;
constexpr int HDF_JUSTIFYMASK = 0x0003;
constexpr int HDF_SORTDOWN = 0x0200;
constexpr int HDF_SORTUP = 0x0400;
constexpr int HDF_IMAGE = 0x0800;            // hdi.iImage from the image list
constexpr int HDF_BITMAP_ON_RIGHT = 0x1000;  // the bitmap or image after the text
constexpr int HDF_BITMAP = 0x2000;           // hdi.hbm
constexpr int HDF_STRING = 0x4000;
constexpr int HDF_OWNERDRAW = 0x8000;

struct HDITEM {
  UINT mask;
  int cxy;       // width
  LPSTR pszText;  // in: the text; out: a buffer of cchTextMax characters
  HBITMAP hbm;   // not owned: the caller keeps it alive while the item shows it
  int cchTextMax;
  int fmt;
  LPARAM lParam;
  int iImage;
  int iOrder;
};
using HDITEMA = HDITEM;
using LPHDITEM = HDITEM*;

// HDM_LAYOUT: in, the rectangle the header may take the top of; out, the header's place in
// pwpos and the rectangle's top moved below it.
struct HDLAYOUT {
  RECT* prc;
  WINDOWPOS* pwpos;
};

constexpr UINT HHT_NOWHERE = 0x0001;
constexpr UINT HHT_ONHEADER = 0x0002;
constexpr UINT HHT_ONDIVIDER = 0x0004;
constexpr UINT HHT_ONDIVOPEN = 0x0008;
constexpr UINT HHT_ABOVE = 0x0100;
constexpr UINT HHT_BELOW = 0x0200;
constexpr UINT HHT_TORIGHT = 0x0400;
constexpr UINT HHT_TOLEFT = 0x0800;

struct HDHITTESTINFO {
  POINT pt;  // client coordinates
  UINT flags;
  int iItem;
};

constexpr UINT HDM_FIRST = 0x1200;
constexpr UINT HDM_GETITEMCOUNT = HDM_FIRST + 0;
// wParam the index to insert before (past the end appends), lParam an HDITEM; answers the
// index or -1.
constexpr UINT HDM_INSERTITEM = HDM_FIRST + 1;
constexpr UINT HDM_DELETEITEM = HDM_FIRST + 2;
constexpr UINT HDM_GETITEM = HDM_FIRST + 3;
constexpr UINT HDM_SETITEM = HDM_FIRST + 4;
constexpr UINT HDM_LAYOUT = HDM_FIRST + 5;
// lParam an HDHITTESTINFO; answers the item or -1.
constexpr UINT HDM_HITTEST = HDM_FIRST + 6;
// wParam the index, lParam a RECT.
constexpr UINT HDM_GETITEMRECT = HDM_FIRST + 7;
// lParam the image list (not owned); answers the previous one.
constexpr UINT HDM_SETIMAGELIST = HDM_FIRST + 8;
constexpr UINT HDM_GETIMAGELIST = HDM_FIRST + 9;
constexpr UINT HDM_INSERTITEMA = HDM_INSERTITEM;
constexpr UINT HDM_GETITEMA = HDM_GETITEM;
constexpr UINT HDM_SETITEMA = HDM_SETITEM;

constexpr UINT HDN_ITEMCHANGING = HDN_FIRST - 0;  // answer nonzero to refuse
constexpr UINT HDN_ITEMCHANGED = HDN_FIRST - 1;
constexpr UINT HDN_ITEMCLICK = HDN_FIRST - 2;
constexpr UINT HDN_ITEMDBLCLICK = HDN_FIRST - 3;
constexpr UINT HDN_DIVIDERDBLCLICK = HDN_FIRST - 5;
constexpr UINT HDN_BEGINTRACK = HDN_FIRST - 6;  // answer nonzero to refuse
constexpr UINT HDN_ENDTRACK = HDN_FIRST - 7;
constexpr UINT HDN_TRACK = HDN_FIRST - 8;
constexpr UINT HDN_ITEMCHANGINGA = HDN_ITEMCHANGING;
constexpr UINT HDN_ITEMCHANGEDA = HDN_ITEMCHANGED;
constexpr UINT HDN_ITEMCLICKA = HDN_ITEMCLICK;
constexpr UINT HDN_BEGINTRACKA = HDN_BEGINTRACK;
constexpr UINT HDN_ENDTRACKA = HDN_ENDTRACK;
constexpr UINT HDN_TRACKA = HDN_TRACK;

// Every HDN_ notification: the item, the mouse button (0 left, 1 right) and, for changes and
// tracking, the item's record as it would become (pitem->mask says what it holds).
struct NMHEADER {
  NMHDR hdr;
  int iItem;
  int iButton;
  HDITEM* pitem;
};
using NMHEADERA = NMHEADER;
using HD_NOTIFY = NMHEADER;
