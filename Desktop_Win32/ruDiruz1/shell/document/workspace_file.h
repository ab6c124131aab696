#pragma once
// The workspace file of a project (".vsw"): which views were open and their state,
// then the Basic editors' workspace. Little-endian 32-bit words as an MFC archive
// writes them.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vudure/super_doc_port.h"

inline constexpr std::int32_t workspace_version = 1007;
// Files older than this hold one view and no count.
inline constexpr std::int32_t workspace_counted_version = 1000;
// More views than the Window menu can list mean a damaged file.
inline constexpr std::int32_t workspace_max_views = 64;

// What a view keeps in the workspace file: its frame's place (a
// WINDOWPLACEMENT of 44 bytes: length, flags, show state, minimised and
// maximised positions, restored rectangle), then its explorer's port (the
// tree's root path and the zoom of what the view shows).
// Files written before hold a state of 28 bytes instead: version 1, zoom,
// show state and the restored rectangle; they are read as they are.
struct View_state {
  static constexpr std::int32_t old_version = 1;
  static constexpr std::int32_t placement_length = 44;
  std::int32_t zoom = 100;
  std::int32_t show = 1;  // SW_SHOWNORMAL 1, SW_SHOWMINIMIZED 2, SW_SHOWMAXIMIZED 3
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
  std::int32_t flags = 0;
  std::int32_t min_x = -1, min_y = -1, max_x = -1, max_y = -1;
  CSuperPath root_path;
  friend bool operator==(const View_state&, const View_state&) = default;
};

[[nodiscard]] std::vector<std::uint8_t> encode_view_state(const View_state& state);
// Reads a view state at `offset` (either form), moving past it; false (nothing
// changed) for a state that is cut short, of another form or with an impossible value.
[[nodiscard]] bool read_view_state(const std::vector<std::uint8_t>& bytes, std::size_t& offset, View_state& state);

// version 1007, view count 1, the active view's state when it belongs to the
// document (absent otherwise), then the editors' workspace.
[[nodiscard]] std::vector<std::uint8_t> encode_workspace(const std::vector<std::uint8_t>* view_state,
                                                        const std::vector<std::uint8_t>& edit_workspace);

struct Workspace_header {
  std::int32_t version = 0;
  std::int32_t view_count = 0;
  std::size_t body_offset = 0;  // where the first view's state starts
};

// Empty when the file is too short or names an impossible number of views.
[[nodiscard]] std::optional<Workspace_header> read_workspace_header(const std::vector<std::uint8_t>& bytes);

// The bytes of a workspace file; none for a missing one. A file larger than a
// settings file may be is not read: `refusal` says so.
[[nodiscard]] std::vector<std::uint8_t> read_workspace_file(const std::string& path, std::string& refusal);

// The editors' workspace while no editor keeps one: no entries.
[[nodiscard]] std::vector<std::uint8_t> empty_edit_workspace();

void append_int32(std::vector<std::uint8_t>& out, std::int32_t value);
[[nodiscard]] bool read_int32(const std::vector<std::uint8_t>& in, std::size_t& offset, std::int32_t& value);
