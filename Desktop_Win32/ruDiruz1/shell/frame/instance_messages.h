#pragma once
// The records running instances send each other in WM_COPYDATA: kind 1 asks
// whether a project is shown there, kind 2 whether a database login is held,
// kind 3 whether dragged items can be dropped, kind 4 drops them. The bytes
// are fixed; a receiver takes a record only when its size, its counts and
// the ends of its texts agree with the kind, and refuses everything else.
//
// A plain start with a project that another running instance of the same user already shows hands
// it over: that instance comes to the front and this one ends. The WM_COPYDATA records instances
// send each other (`shell/frame/instance_messages.h`) are taken only when their size, counts and
// text ends agree with their kind. Their texts are single-byte strings of the ANSI code page, as
// the records have always held them: a sender puts a path in those bytes, or by its short (8.3)
// name when the code page lacks one of its letters, and asks nothing when neither fits; a receiver
// puts its own paths the same way before it compares; a login query is answered only to this same
// program run by the same user, dropped items only from a process of the same user; instances ask
// each other without blocking, so two that start at once both answer. A project's panels (its
// property-sheet bars) are made when its view becomes active and dock on the sides of the main
// frame or float in mini frames. Help is started by its full path in the Windows folder.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace instance_message {
inline constexpr std::int8_t project_query = 1;
inline constexpr std::int8_t login_query = 2;
inline constexpr std::int8_t drop_query = 3;
inline constexpr std::int8_t drop_items = 4;

inline constexpr std::size_t project_query_size = 521;  // kind, 260 + 260
inline constexpr std::size_t path_field = 260;
inline constexpr std::size_t login_query_size = 766;  // kind, 3 x 255
inline constexpr std::size_t login_field = 255;
inline constexpr std::size_t drop_header = 12;      // kind word, window, count or length
inline constexpr std::size_t drop_item_record = 8;  // two 32-bit values per dragged item
inline constexpr std::uint32_t max_drop_items = 100000;
inline constexpr std::uint32_t max_drop_bytes = 64u << 20;
}  // namespace instance_message

// Builders (the sender's side). A text longer than its field (less its NUL)
// is refused: the record would name another file or login.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> build_project_query(std::string_view repositories,
                                                                           std::string_view project_path);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> build_login_query(std::string_view first,
                                                                         std::string_view second,
                                                                         std::string_view database);
[[nodiscard]] std::vector<std::uint8_t> build_drop_query(std::uint32_t window,
                                                         const std::vector<std::array<std::uint32_t, 2>>& items);
[[nodiscard]] std::optional<std::vector<std::uint8_t>> build_drop_items(std::uint32_t window,
                                                                        const std::vector<std::uint8_t>& items);

// What a receiver accepted.
struct Project_query {
  std::string repositories, project_path;
};
struct Login_query {
  std::string first, second, database;
};
struct Drop_query {
  std::uint32_t window = 0;
  std::vector<std::array<std::uint32_t, 2>> items;
};
struct Drop_items {
  std::uint32_t window = 0;
  std::vector<std::uint8_t> items;  // copied: the sender's bytes are valid only during the call
};

enum class Record_fault { none, no_data, data_word, unknown_kind, size, text_not_ended, count };
[[nodiscard]] const char* describe(Record_fault fault) noexcept;

struct Parsed_record {
  Record_fault fault = Record_fault::none;
  std::int8_t kind = 0;
  Project_query project;
  Login_query login;
  Drop_query drop_query;
  Drop_items drop;
};
// Checks a WM_COPYDATA payload: the data word must be 0, the size that of the
// kind (kinds 3 and 4: the header and exactly what its count or length says),
// every text ended inside its field.
[[nodiscard]] Parsed_record parse_instance_record(std::uintptr_t data_word, const void* data, std::size_t size);

// Kind 1: compared without regard to case, and only by an instance started plainly.
[[nodiscard]] bool project_query_matches(const Project_query& query, std::string_view own_repositories,
                                         std::string_view own_project, bool plain_start);
