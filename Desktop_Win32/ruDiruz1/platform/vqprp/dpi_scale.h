// Lengths of stored dialogs, kept at 96 pixels per inch, on this screen.
#pragma once

// A length of 96-dpi pixels at `dpi`, rounded half away from zero (so
// 10 and -10 give 13 and -13 at 120 dpi).
[[nodiscard]] inline int scale_96dpi(int value, int dpi) noexcept {
  const double scaled = static_cast<double>(value) * dpi / 96.0;
  return static_cast<int>(scaled < 0 ? scaled - 0.5 : scaled + 0.5);
}
