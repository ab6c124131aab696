// Ids of the debugger window's resources (debugger.rc).
#pragma once

// The toolbar's layout and its pictures, one 18 x 18 picture per button.
#define DEBUGGER_TOOLBAR 312
