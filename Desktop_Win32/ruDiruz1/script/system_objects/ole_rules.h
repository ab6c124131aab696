#pragma once
// The rules of "OleObject" that need no COM: how a member name names its
// dispatch identifier, the texts of automation failures and the message a
// failed member reports.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Result codes of a member call or property write.
namespace ole_result {
inline constexpr int ok = 0;
inline constexpr int unknown_name = 1;    // the server does not know the name
inline constexpr int not_open = 2;        // the object holds no interface
inline constexpr int not_converted = 3;   // the result has no Basic form
inline constexpr int write_failed = 5;    // the property write failed
inline constexpr int call_failed = 6;     // the call failed
inline constexpr int failed_emptied = 7;  // a call or write failed with "empty the result" set
}  // namespace ole_result

// "Empty the result on a failed call", bit 0 of an object's flags.
inline constexpr std::uint32_t ole_flag_empty_on_failure = 1;

// A member name as the server is asked for it: a colon and a non-zero
// number (":5") names that dispatch identifier directly; after any other
// colon the rest is the name asked for (":0" asks for "0"); a name without
// a colon is asked for as it stands.
struct Ole_member_name {
  std::optional<std::int32_t> dispatch_id;
  std::string name;
};
[[nodiscard]] Ole_member_name parse_ole_member_name(std::string_view text);

// Names handed to the server are at most this long (ASCII, one unit a byte).
inline constexpr std::size_t ole_member_name_limit = 255;

// The text of a failed automation call by its result; `description` is the
// server's own text, used for an exception (0x80020009).
[[nodiscard]] std::string ole_error_text(std::uint32_t code, std::string_view description);

// What a failed member reports: the error text, " (", the member, ")".
[[nodiscard]] std::string ole_failure_message(std::string_view text, std::string_view member);

// A class key names a class by its braced class id,
// "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; program ids do not.
[[nodiscard]] bool is_braced_class_id(std::string_view key) noexcept;
