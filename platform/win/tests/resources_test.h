#pragma once
// Resource numbers of the resource tests.
#define IDS_WHERE 1
#define IDS_ACCENTED 17
#define IDB_TILES 131
#define IDC_TEST_CROSS 104
#define IDI_TEST_GALLERY 105
