#pragma once
// Sets of bit flags as scoped enums. An enum opts in with
//   template <> inline constexpr bool is_bit_flags<My_flags> = true;
// and gets |, &, ^, ~ and their assignments, `any` and `bits`. Flags of two
// sets do not mix: handing one set where another is expected does not compile,
// nor does declaring one set's name twice.

#include <type_traits>

template <class E>
inline constexpr bool is_bit_flags = false;

template <class E>
concept Bit_flags = std::is_enum_v<E> && is_bit_flags<E>;

// The flags' bits as their underlying number.
template <Bit_flags E>
[[nodiscard]] constexpr std::underlying_type_t<E> bits(E e) noexcept {
  return static_cast<std::underlying_type_t<E>>(e);
}

// True when any flag is set.
template <Bit_flags E>
[[nodiscard]] constexpr bool any(E e) noexcept {
  return bits(e) != 0;
}

template <Bit_flags E>
[[nodiscard]] constexpr E operator|(E a, E b) noexcept {
  return static_cast<E>(bits(a) | bits(b));
}
template <Bit_flags E>
[[nodiscard]] constexpr E operator&(E a, E b) noexcept {
  return static_cast<E>(bits(a) & bits(b));
}
template <Bit_flags E>
[[nodiscard]] constexpr E operator^(E a, E b) noexcept {
  return static_cast<E>(bits(a) ^ bits(b));
}
template <Bit_flags E>
[[nodiscard]] constexpr E operator~(E a) noexcept {
  return static_cast<E>(~bits(a));
}
template <Bit_flags E>
constexpr E& operator|=(E& a, E b) noexcept {
  return a = a | b;
}
template <Bit_flags E>
constexpr E& operator&=(E& a, E b) noexcept {
  return a = a & b;
}
template <Bit_flags E>
constexpr E& operator^=(E& a, E b) noexcept {
  return a = a ^ b;
}
