#pragma once
// The controls library: every control family's class names, styles, messages and
// notifications, as the platform's commctrl.h and the control part of its winuser.h give them.
// Each family has its own header; this one gathers them.

#include "controls/button.h"
#include "controls/combo_box.h"
#include "controls/common.h"
#include "controls/edit.h"
#include "controls/list_box.h"
#include "controls/scroll_bar.h"
#include "controls/static.h"
#include "controls/tooltips.h"
#include "controls/up_down.h"
