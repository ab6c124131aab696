// A logical font as the drawing framework keeps it: the fields of a Windows
// LOGFONT, then the text colour and four further values (colours and
// alignment). Portable; the GDI side turns it into a font object.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

struct CLogFont {
  std::int32_t height = -11;  // 8 points on a 96-dpi screen
  std::int32_t width = 0;
  std::int32_t escapement = 0;
  std::int32_t orientation = 0;
  std::int32_t weight = 400;
  std::uint8_t italic = 0;
  std::uint8_t underline = 0;
  std::uint8_t strike_out = 0;
  std::uint8_t char_set = 1;  // default character set
  std::uint8_t out_precision = 0;
  std::uint8_t clip_precision = 0;
  std::uint8_t quality = 0;
  std::uint8_t pitch_and_family = 0;
  std::array<char, 32> face_name{'A', 'r', 'i', 'a', 'l'};
  std::uint32_t text_color = 0;
  std::array<std::uint32_t, 4> extra{};

  // Copies up to 31 characters; the rest of the name is zero.
  void set_face(std::string_view face) noexcept {
    face_name.fill(0);
    std::memcpy(face_name.data(), face.data(), face.size() < 31 ? face.size() : 31);
  }
  [[nodiscard]] std::string_view face() const noexcept { return {face_name.data(), std::strlen(face_name.data())}; }
  friend bool operator==(const CLogFont&, const CLogFont&) = default;
};
