// The character set of the platform's text output when a font names none of its
// own (DEFAULT_CHARSET, 1): the settings' "Charset", set at start-up.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int default_char_set = 1;

namespace zoze_detail {
inline std::atomic<int> g_default_char_set{default_char_set};
}

// Values outside 0..255 are ignored.
inline void vqSetDefaultCharSet(int char_set) noexcept {
  if (char_set >= 0 && char_set <= 255) zoze_detail::g_default_char_set.store(char_set);
}
[[nodiscard]] inline int vqGetDefaultCharSet() noexcept { return zoze_detail::g_default_char_set.load(); }
