// The whole application framework: include this from window code.
#ifndef KAVRA_AFXWIN_H
#define KAVRA_AFXWIN_H

#include "platform/afx/afx_app.h"
#include "platform/afx/afx_bars.h"
#include "platform/afx/afx_coll.h"
#include "platform/afx/afx_dlg.h"
#include "platform/afx/afx_doc.h"
#include "platform/afx/afx_file.h"
#include "platform/afx/afx_frame.h"
#include "platform/afx/afx_gdi.h"
#include "platform/afx/afx_msg.h"
#include "platform/afx/afx_object.h"
#include "platform/afx/afx_res.h"
#include "platform/afx/afx_string.h"
#include "platform/afx/afx_sync.h"
#include "platform/afx/afx_wnd.h"

#endif
