// The filter marks of a frame's graphic columns drawn over a paint.
#pragma once

#include <windows.h>

class Spreadsheet_frame;

// Draws the frame's filter marks on the DC (nothing on a printer's): each
// mark's square first taken again from the back buffer when there is one,
// then the framework's funnel icon over it.
void paint_filter_marks(Spreadsheet_frame& frame, HDC dc, HDC back_buffer);
