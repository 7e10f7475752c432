#pragma once
// Numbers of the gallery's resources (gallery.rc).
#define IDI_GALLERY 1
#define IDD_NAME 100
#define IDC_NAME_TILE 2
#define IDC_NAME_FIELD 101
#define IDR_GALLERY 200
#define ID_GALLERY_NAME 201
#define ID_GALLERY_QUESTION 202
#define ID_GALLERY_NEW_WINDOW 203
#define ID_GALLERY_EXIT 204
#define ID_GALLERY_ABOUT 205
