#include "assistance/store_access_rights.h"

#include <cstdlib>
#include <cstring>
#include <new>

int Store_access_right_functions_header::capacity() const noexcept {
  const int rounded = (m_count + capacity_step - 1) / capacity_step * capacity_step;
  return rounded == 0 ? capacity_step : rounded;
}

void Store_access_right_functions_header::add_access_right_function(const Store_access_right_function& f) noexcept {
  std::memcpy(functions() + m_count, &f, sizeof f);
  ++m_count;
}

Store_access_right_function* Store_access_right_functions_header::get_function(int index) noexcept {
  return index >= 0 && index < m_count ? functions() + index : nullptr;
}

Store_access_rights_function_matrix::Store_access_rights_function_matrix(int groups) {
  set_user_groups_count(groups, false);
}

Store_access_rights_function_matrix::~Store_access_rights_function_matrix() { free_user_groups(true); }

void Store_access_rights_function_matrix::free_block(Store_access_right_functions_header* header) noexcept {
  std::free(header);
}

void Store_access_rights_function_matrix::free_user_groups(bool free_blocks) {
  if (m_groups && free_blocks)
    for (int g = 0; g < m_count; ++g) free_block(m_groups[g]);
  m_groups.reset();
  m_count = 0;
}

void Store_access_rights_function_matrix::set_user_groups_count(int count, bool free_blocks) {
  free_user_groups(free_blocks);
  if (count <= 0) return;
  m_groups = std::make_unique<Store_access_right_functions_header*[]>(static_cast<std::size_t>(count));
  m_count = count;
}

bool Store_access_rights_function_matrix::set_user_group_memory(int group, Store_access_right_functions_header* header,
                                                                bool free_old) {
  if (!has_group(group)) return false;
  if (free_old) free_block(m_groups[group]);
  m_groups[group] = header;
  return true;
}

Store_access_right_functions_header* Store_access_rights_function_matrix::get_user_group_memory(
    int group) const noexcept {
  return has_group(group) ? m_groups[group] : nullptr;
}

Store_access_right_functions_header* Store_access_rights_function_matrix::create_initial_functions_buff() {
  void* block = std::calloc(1, Store_access_right_functions_header::head_size + 16 * 8);
  return block ? new (block) Store_access_right_functions_header : nullptr;
}

bool Store_access_rights_function_matrix::realloc_functions_buff(int group) {
  Store_access_right_functions_header* old = get_user_group_memory(group);
  if (!old) return false;
  const std::size_t size = old->get_new_buff_size();
  void* block = std::calloc(1, size);
  if (!block) return false;
  std::memcpy(block, old, old->get_logical_mem_size());
  free_block(old);
  m_groups[group] = static_cast<Store_access_right_functions_header*>(block);
  return true;
}

bool Store_access_rights_function_matrix::add_access_right_function(int group, const Store_access_right_function& f) {
  if (!has_group(group)) return false;
  if (!m_groups[group]) {
    m_groups[group] = create_initial_functions_buff();
    if (!m_groups[group]) return false;
  } else if (m_groups[group]->is_need_to_realloc() && !realloc_functions_buff(group)) {
    return false;
  }
  m_groups[group]->add_access_right_function(f);
  return true;
}

int Store_access_rights_function_matrix::get_access_functions_count_for_user_group(int group) const noexcept {
  const auto* list = get_user_group_memory(group);
  return list ? list->count() : 0;
}

Store_access_right_function* Store_access_rights_function_matrix::get_access_function(int group,
                                                                                      int index) const noexcept {
  auto* list = get_user_group_memory(group);
  return list ? list->get_function(index) : nullptr;
}

bool Store_access_functions_iterator::next() noexcept {
  if (!m_list || m_index >= m_list->count()) return false;
  ++m_index;
  return is_current_index_valid();
}

Store_access_right_function* Store_access_functions_iterator::get_current_function() const noexcept {
  return is_current_index_valid() ? m_list->get_function(m_index) : nullptr;
}

Store_access_right_functions_redirections::~Store_access_right_functions_redirections() { std::free(m_table); }

bool Store_access_right_functions_redirections::init(int count) {
  std::free(m_table);
  m_table = nullptr;
  m_count = 0;
  if (count <= 0) return true;
  m_table = static_cast<void**>(std::calloc(static_cast<std::size_t>(count), sizeof(void*)));
  if (!m_table) return false;
  m_count = count;
  return true;
}
