#pragma once
// Numbers of the gallery's resources (gallery.rc).
#define IDI_GALLERY 1
#define IDD_NAME 100
#define IDC_NAME_TILE 2
#define IDC_NAME_FIELD 101
