#include "shell/frame/instance_messages.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

using namespace instance_message;

void put_text(std::vector<std::uint8_t>& out, std::size_t offset, std::string_view text) {
  std::memcpy(out.data() + offset, text.data(), text.size());
}

void put32(std::vector<std::uint8_t>& out, std::size_t offset, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out[offset + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// The text of a field when it ends inside it.
std::optional<std::string> field_text(const std::uint8_t* p, std::size_t field) {
  const void* end = std::memchr(p, 0, field);
  if (!end) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(p), static_cast<const std::uint8_t*>(end) - p);
}

bool fits(std::string_view text, std::size_t field) {
  return text.size() < field && text.find('\0') == std::string_view::npos;
}

std::string upper(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::toupper(c); });
  return out;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> build_project_query(std::string_view repositories,
                                                             std::string_view project_path) {
  if (!fits(repositories, path_field) || !fits(project_path, path_field)) return std::nullopt;
  std::vector<std::uint8_t> out(project_query_size, 0);
  out[0] = static_cast<std::uint8_t>(project_query);
  put_text(out, 1, repositories);
  put_text(out, 1 + path_field, project_path);
  return out;
}

std::optional<std::vector<std::uint8_t>> build_login_query(std::string_view first, std::string_view second,
                                                           std::string_view database) {
  if (!fits(first, login_field) || !fits(second, login_field) || !fits(database, login_field)) return std::nullopt;
  std::vector<std::uint8_t> out(login_query_size, 0);
  out[0] = static_cast<std::uint8_t>(login_query);
  put_text(out, 1, first);
  put_text(out, 1 + login_field, second);
  put_text(out, 1 + 2 * login_field, database);
  return out;
}

std::vector<std::uint8_t> build_drop_query(std::uint32_t window,
                                           const std::vector<std::array<std::uint32_t, 2>>& items) {
  std::vector<std::uint8_t> out(drop_header + items.size() * drop_item_record, 0);
  out[0] = static_cast<std::uint8_t>(drop_query);
  put32(out, 4, window);
  put32(out, 8, static_cast<std::uint32_t>(items.size()));
  for (std::size_t i = 0; i < items.size(); ++i) {
    put32(out, drop_header + i * drop_item_record, items[i][0]);
    put32(out, drop_header + i * drop_item_record + 4, items[i][1]);
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> build_drop_items(std::uint32_t window,
                                                          const std::vector<std::uint8_t>& items) {
  if (items.size() > max_drop_bytes) return std::nullopt;
  std::vector<std::uint8_t> out(drop_header + items.size(), 0);
  put32(out, 0, static_cast<std::uint32_t>(drop_items));
  put32(out, 4, window);
  put32(out, 8, static_cast<std::uint32_t>(items.size()));
  std::copy(items.begin(), items.end(), out.begin() + drop_header);
  return out;
}

const char* describe(Record_fault fault) noexcept {
  switch (fault) {
    case Record_fault::none:
      return "accepted";
    case Record_fault::no_data:
      return "no data";
    case Record_fault::data_word:
      return "the data word is not 0";
    case Record_fault::unknown_kind:
      return "unknown kind";
    case Record_fault::size:
      return "the size does not fit the kind";
    case Record_fault::text_not_ended:
      return "a text runs past its field";
    case Record_fault::count:
      return "the count does not fit the size";
  }
  return "?";
}

Parsed_record parse_instance_record(std::uintptr_t data_word, const void* data, std::size_t size) {
  Parsed_record r;
  if (!data || size == 0) {
    r.fault = Record_fault::no_data;
    return r;
  }
  if (data_word != 0) {
    r.fault = Record_fault::data_word;
    return r;
  }
  const auto* p = static_cast<const std::uint8_t*>(data);
  r.kind = static_cast<std::int8_t>(p[0]);
  switch (r.kind) {
    case project_query: {
      if (size != project_query_size) break;
      auto repositories = field_text(p + 1, path_field);
      auto path = field_text(p + 1 + path_field, path_field);
      if (!repositories || !path) {
        r.fault = Record_fault::text_not_ended;
        return r;
      }
      r.project = {*repositories, *path};
      return r;
    }
    case login_query: {
      if (size != login_query_size) break;
      auto first = field_text(p + 1, login_field);
      auto second = field_text(p + 1 + login_field, login_field);
      auto database = field_text(p + 1 + 2 * login_field, login_field);
      if (!first || !second || !database) {
        r.fault = Record_fault::text_not_ended;
        return r;
      }
      r.login = {*first, *second, *database};
      return r;
    }
    case drop_query: {
      if (size < drop_header) break;
      const std::uint32_t n = get32(p + 8);
      if (n > max_drop_items || size != drop_header + std::size_t{n} * drop_item_record) {
        r.fault = Record_fault::count;
        return r;
      }
      r.drop_query.window = get32(p + 4);
      for (std::uint32_t i = 0; i < n; ++i)
        r.drop_query.items.push_back(
            {get32(p + drop_header + i * drop_item_record), get32(p + drop_header + i * drop_item_record + 4)});
      return r;
    }
    case drop_items: {
      if (size < drop_header || get32(p) != static_cast<std::uint32_t>(drop_items)) break;
      const std::uint32_t n = get32(p + 8);
      if (n > max_drop_bytes || size != drop_header + std::size_t{n}) {
        r.fault = Record_fault::count;
        return r;
      }
      r.drop.window = get32(p + 4);
      r.drop.items.assign(p + drop_header, p + drop_header + n);
      return r;
    }
    default:
      r.fault = Record_fault::unknown_kind;
      return r;
  }
  r.fault = Record_fault::size;
  return r;
}

bool project_query_matches(const Project_query& query, std::string_view own_repositories, std::string_view own_project,
                           bool plain_start) {
  return plain_start && upper(query.repositories) == upper(own_repositories) &&
         upper(query.project_path) == upper(own_project);
}
