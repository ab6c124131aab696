#pragma once
// The requests for the program-wide tray balloon that the informer and the
// balloon itself post to the animator thread.

#include <cstdint>
#include <string>

#include "assistance/asr_message.h"

namespace tray_request_code {
inline constexpr std::uint32_t show = 0xff100;
inline constexpr std::uint32_t hide = 0xff200;
inline constexpr std::uint32_t add = 0xff300;
inline constexpr std::uint32_t set_temporary = 0xff400;
inline constexpr std::uint32_t close_action = 0xff500;
inline constexpr std::uint32_t menu_action = 0xff600;
inline constexpr std::uint32_t remove_all = 0xff700;
inline constexpr std::uint32_t remove = 0xff800;
}  // namespace tray_request_code

[[nodiscard]] constexpr bool is_tray_request(std::uint32_t code) noexcept {
  return code >= tray_request_code::show && code <= tray_request_code::remove && (code & 0xff) == 0;
}

// Texts a code does not use are empty, numbers -1.
class Asr_tray_notification_message : public Asr_message {
public:
  // Channel bit 1, as every request of the informer.
  explicit Asr_tray_notification_message(std::uint32_t request, std::string first = {}, std::string second = {},
                                         std::string third = {}, long first_long = -1, long second_long = -1,
                                         long third_long = -1)
      : Asr_message(request, 1),
        first_text(std::move(first)),
        second_text(std::move(second)),
        third_text(std::move(third)),
        first_long(first_long),
        second_long(second_long),
        third_long(third_long) {}

  std::string first_text;   // title, or the expression of the action codes
  std::string second_text;  // notification text
  std::string third_text;   // action text
  long first_long;          // icon; the handle of a remove request
  long second_long;         // display time in seconds
  long third_long;          // background hue 0..255, -1 none
};
