// Resource and command ids of the program, declared once. The framework's own
// commands (File New 57600 ... File Save 57603, the recent files from 57616,
// App Exit 57665, the bars 59392 and 59393) keep the framework's ids.
#ifndef KAVRA_SHELL_RESOURCES_RESOURCE_H
#define KAVRA_SHELL_RESOURCES_RESOURCE_H

#include "platform/afx/afx_res.h"

#define IDR_MAINFRAME 128
#define IDR_PROJECT_TYPE 129
#define IDR_TEMPLATE_TYPE 130
#define IDI_NO_DOCUMENT 327

#define IDS_POSITION_INDICATOR 1
#define IDS_REPOSITORY_FILTER 5
#define IDS_TEMPLATE_FILTER 6
#define IDS_PRODUCT_TITLE 7
#define IDS_PROJECT_FILTER 13
#define IDS_KAVRA_FILTER 14
#define IDS_MENU_EDIT 17
#define IDS_READY 32833
#define IDS_SAVING_PROJECT 62853
#define IDS_CANNOT_OPEN 62869
#define IDS_CANNOT_SAVE 62870
#define IDS_WRITE_PROTECTED 62871

#define ID_HISTORY_BACK 33007
#define ID_HISTORY_FORWARD 33008
#define ID_CONNECT_TO_SERVER 33020
#define ID_PROCESS_MONITOR 33188
#define ID_SAVE_AS_ALT 33086
#define ID_RELEASE_PROJECT 33130
#define ID_START_ONLINE_SUPPORT 62920
#define ID_HELP_TOPICS 62921

#endif
