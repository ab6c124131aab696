// date_time_span: a signed length of time in whole minutes.
#pragma once

#include <compare>
#include <cstdint>

#include "platform/zoZE010/vq_string.h"

class date_time_span {
public:
  constexpr date_time_span() noexcept = default;
  constexpr explicit date_time_span(long minutes) noexcept : m_nMinutes(static_cast<std::int32_t>(minutes)) {}
  static constexpr date_time_span FromDays(long days, long hours = 0, long minutes = 0) noexcept {
    return date_time_span(days * 1440 + hours * 60 + minutes);
  }

  constexpr long GetTotalMinutes() const noexcept { return m_nMinutes; }
  // The span as a long: its minutes.
  constexpr long to_long() const noexcept { return m_nMinutes; }
  constexpr long GetDays() const noexcept { return m_nMinutes / 1440; }
  constexpr long GetHours() const noexcept { return (m_nMinutes / 60) % 24; }
  constexpr long GetMinutes() const noexcept { return m_nMinutes % 60; }

  // "[-]hh:mm", with "<days>d " in front when the span has whole days.
  vq_string GetText() const;

  // Language of the user interface (the English name of the Windows locale's
  // language), set at start-up.
  static void SetLanguage(const vq_string& language);
  static vq_string GetLanguage();

  friend constexpr date_time_span operator+(date_time_span a, date_time_span b) noexcept {
    return date_time_span(static_cast<long>(a.m_nMinutes) + b.m_nMinutes);
  }
  friend constexpr date_time_span operator-(date_time_span a, date_time_span b) noexcept {
    return date_time_span(static_cast<long>(a.m_nMinutes) - b.m_nMinutes);
  }
  constexpr date_time_span operator-() const noexcept { return date_time_span(-static_cast<long>(m_nMinutes)); }
  friend constexpr bool operator==(date_time_span a, date_time_span b) noexcept = default;
  friend constexpr auto operator<=>(date_time_span a, date_time_span b) noexcept = default;

private:
  std::int32_t m_nMinutes = 0;
};
