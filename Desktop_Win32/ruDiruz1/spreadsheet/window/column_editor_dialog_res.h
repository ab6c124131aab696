// Resource ids of the column editor's dialog (column_editor_dialog.rc).
#pragma once

#define IDD_COLUMN_EDITOR 458
#define IDC_COLUMN_LIST 1390
#define IDC_COLUMN_SHOW 1391
#define IDC_COLUMN_HIDE 1392
#define IDC_COLUMN_UP 1393
#define IDC_COLUMN_DOWN 1394
#define IDC_PRESET_NAME 1395
#define IDC_PRESET_SAVE 1396
#define IDC_PRESET_DELETE 1397
#define IDC_PRESET_ERROR 1398
