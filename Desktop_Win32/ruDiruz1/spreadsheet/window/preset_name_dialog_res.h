// Resource ids of the preset name dialog (preset_name_dialog.rc).
#pragma once

#define IDD_PRESET_NAME 422
#define IDC_PRESET_NAME_EDIT 1005
