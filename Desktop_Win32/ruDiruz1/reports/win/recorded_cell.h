#pragma once
// Report graphics that record a cell's picture once and play it back: the
// picture scaled into the cell on the page, or, without one, the reason in
// its place.
#include <windows.h>

#include <string>

#include "reports/report_graphics.h"

// Plays `picture` into `cell` on the canvas's device; with no picture writes
// `error`, or `fallback` when that is empty. Nothing on a canvas without a DC.
void play_recorded_cell(rp::Page_canvas& canvas, const rp::Rect& cell, HENHMETAFILE picture, const std::string& error,
                        const char* fallback);
