#pragma once
// Per user group lists of access-right functions: 16-byte records kept in one
// growable block per group (a 4-byte count, then the records, room for a
// multiple of 8). Group and record indexes are checked: outside the lists
// nothing is found and nothing is stored.

#include <cstddef>
#include <cstdint>
#include <memory>

struct Store_access_right_function {
  std::uint32_t words[4];
};
static_assert(sizeof(Store_access_right_function) == 16);

class Store_access_right_functions_header {
public:
  static constexpr int capacity_step = 8;
  static constexpr std::size_t head_size = 4;

  Store_access_right_functions_header() noexcept : m_count(0) {}
  [[nodiscard]] int count() const noexcept { return m_count; }
  [[nodiscard]] Store_access_right_function* get_first_function() noexcept { return functions(); }
  [[nodiscard]] Store_access_right_function* get_end_of_logical_mem() noexcept { return functions() + m_count; }
  [[nodiscard]] std::size_t get_logical_mem_size() const noexcept { return head_size + 16 * std::size_t(m_count); }
  [[nodiscard]] int capacity() const noexcept;
  [[nodiscard]] std::size_t get_mem_size() const noexcept { return head_size + 16 * std::size_t(capacity()); }
  [[nodiscard]] bool is_need_to_realloc() const noexcept { return m_count % capacity_step == 0; }
  [[nodiscard]] std::size_t get_new_buff_size() const noexcept { return get_mem_size() + 16 * capacity_step; }
  // The caller makes room first (is_need_to_realloc).
  void add_access_right_function(const Store_access_right_function& function) noexcept;
  // Null outside the list.
  [[nodiscard]] Store_access_right_function* get_function(int index) noexcept;

private:
  Store_access_right_function* functions() noexcept {
    return reinterpret_cast<Store_access_right_function*>(reinterpret_cast<char*>(this) + head_size);
  }
  std::int32_t m_count;
};

class Store_access_rights_function_matrix {
public:
  explicit Store_access_rights_function_matrix(int groups = 0);
  Store_access_rights_function_matrix(const Store_access_rights_function_matrix&) = delete;
  Store_access_rights_function_matrix& operator=(const Store_access_rights_function_matrix&) = delete;
  ~Store_access_rights_function_matrix();

  void free_user_groups(bool free_blocks);
  void set_user_groups_count(int count, bool free_blocks);
  [[nodiscard]] int get_user_groups_count() const noexcept { return m_count; }
  // False for a group outside the matrix (nothing stored).
  bool set_user_group_memory(int group, Store_access_right_functions_header* header, bool free_old);
  [[nodiscard]] Store_access_right_functions_header* get_user_group_memory(int group) const noexcept;
  static Store_access_right_functions_header* create_initial_functions_buff();
  bool realloc_functions_buff(int group);
  // False for a group outside the matrix or when no memory is left.
  bool add_access_right_function(int group, const Store_access_right_function& function);
  [[nodiscard]] int get_access_functions_count_for_user_group(int group) const noexcept;
  [[nodiscard]] Store_access_right_function* get_access_function(int group, int index) const noexcept;
  static void free_block(Store_access_right_functions_header* header) noexcept;

private:
  [[nodiscard]] bool has_group(int group) const noexcept { return m_groups && group >= 0 && group < m_count; }
  std::unique_ptr<Store_access_right_functions_header*[]> m_groups;
  int m_count = 0;
};

class Store_access_functions_iterator {
public:
  Store_access_functions_iterator(const Store_access_rights_function_matrix& matrix, int group) noexcept
      : m_list(matrix.get_user_group_memory(group)) {}
  explicit Store_access_functions_iterator(Store_access_right_functions_header* list) noexcept : m_list(list) {}
  void reset() noexcept { m_index = -1; }
  bool next() noexcept;
  [[nodiscard]] Store_access_right_function* get_current_function() const noexcept;
  [[nodiscard]] int get_current_index() const noexcept { return is_current_index_valid() ? m_index : -1; }
  [[nodiscard]] bool is_current_index_valid() const noexcept { return m_list && m_index >= 0 && m_index < m_list->count(); }
  [[nodiscard]] Store_access_right_function* get_first_function() const noexcept {
    return m_list ? m_list->get_first_function() : nullptr;
  }

private:
  Store_access_right_functions_header* m_list;
  int m_index = -1;
};

class Store_access_right_functions_redirections {
public:
  Store_access_right_functions_redirections() = default;
  Store_access_right_functions_redirections(const Store_access_right_functions_redirections&) = delete;
  Store_access_right_functions_redirections& operator=(const Store_access_right_functions_redirections&) = delete;
  ~Store_access_right_functions_redirections();
  bool init(int count);
  [[nodiscard]] int count() const noexcept { return m_count; }
  // Null outside the table.
  [[nodiscard]] void** slot(int index) noexcept { return index >= 0 && index < m_count ? &m_table[index] : nullptr; }

private:
  void** m_table = nullptr;
  int m_count = 0;
};
