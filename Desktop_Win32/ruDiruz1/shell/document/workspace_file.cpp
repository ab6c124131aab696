#include "shell/document/workspace_file.h"

#include "platform/viz_os/file_names.h"

void append_int32(std::vector<std::uint8_t>& out, std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

bool read_int32(const std::vector<std::uint8_t>& in, std::size_t& offset, std::int32_t& value) {
  if (offset > in.size() || in.size() - offset < 4) return false;
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(in[offset + i]) << (8 * i);
  value = static_cast<std::int32_t>(bits);
  offset += 4;
  return true;
}

std::vector<std::uint8_t> encode_workspace(const std::vector<std::uint8_t>* view_state,
                                          const std::vector<std::uint8_t>& edit_workspace) {
  std::vector<std::uint8_t> out;
  append_int32(out, workspace_version);
  append_int32(out, 1);
  if (view_state) out.insert(out.end(), view_state->begin(), view_state->end());
  out.insert(out.end(), edit_workspace.begin(), edit_workspace.end());
  return out;
}

std::optional<Workspace_header> read_workspace_header(const std::vector<std::uint8_t>& bytes) {
  Workspace_header header;
  std::size_t offset = 0;
  if (!read_int32(bytes, offset, header.version)) return std::nullopt;
  if (header.version < workspace_counted_version) {
    header.view_count = 1;
  } else if (!read_int32(bytes, offset, header.view_count) || header.view_count < 1 ||
             header.view_count > workspace_max_views) {
    return std::nullopt;
  }
  header.body_offset = offset;
  return header;
}

std::vector<std::uint8_t> read_workspace_file(const std::string& path, std::string& refusal) {
  refusal.clear();
  std::string text;
  if (viz_os::read_small_file(path, text) == viz_os::Small_file::too_large)
    refusal = viz_os::too_large_message("workspace file", path) + " The windows open as without it.";
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

std::vector<std::uint8_t> empty_edit_workspace() {
  std::vector<std::uint8_t> out;
  append_int32(out, 0);
  return out;
}

std::vector<std::uint8_t> encode_view_state(const View_state& state) {
  std::vector<std::uint8_t> out;
  // the frame's placement
  for (std::int32_t v : {View_state::placement_length, state.flags, state.show, state.min_x, state.min_y, state.max_x,
                         state.max_y, state.left, state.top, state.right, state.bottom})
    append_int32(out, v);
  // the explorer's port
  Super_port_state port;
  port.root_path = state.root_path;
  port.zoom = state.zoom;
  AppendSuperPortState(out, port);
  return out;
}

bool read_view_state(const std::vector<std::uint8_t>& bytes, std::size_t& offset, View_state& state) {
  std::size_t at = offset;
  std::int32_t first = 0;
  if (!read_int32(bytes, at, first)) return false;
  View_state read;
  if (first == View_state::old_version) {
    std::int32_t v[6];
    for (std::int32_t& value : v)
      if (!read_int32(bytes, at, value)) return false;
    read.zoom = v[0];
    read.show = v[1];
    read.left = v[2], read.top = v[3], read.right = v[4], read.bottom = v[5];
  } else if (first == View_state::placement_length) {
    std::int32_t v[10];
    for (std::int32_t& value : v)
      if (!read_int32(bytes, at, value)) return false;
    read.flags = v[0];
    read.show = v[1];
    read.min_x = v[2], read.min_y = v[3], read.max_x = v[4], read.max_y = v[5];
    read.left = v[6], read.top = v[7], read.right = v[8], read.bottom = v[9];
    Super_port_state port;
    if (!ReadSuperPortState(bytes, at, port)) return false;
    read.root_path = std::move(port.root_path);
    read.zoom = port.zoom;
  } else {
    return false;
  }
  // A window no screen could show, or a show state Windows does not know, is damage.
  constexpr std::int32_t far = 1 << 20;
  if (read.show < 0 || read.show > 11 || read.right < read.left || read.bottom < read.top || read.left < -far ||
      read.top < -far || read.right > far || read.bottom > far)
    return false;
  state = std::move(read);
  offset = at;
  return true;
}
