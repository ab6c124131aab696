// Resource ids of the expand-to-level dialog (expand_level_dialog.rc).
#pragma once

#define IDD_EXPAND_TO_LEVEL 457
#define IDC_EXPAND_LEVEL 1248
