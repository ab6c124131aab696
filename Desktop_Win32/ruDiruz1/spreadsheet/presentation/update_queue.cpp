#include "spreadsheet/presentation/update_queue.h"

#include <algorithm>

void Thread_update_queue::add_command(std::uint32_t code, iUpdate_target* target) {
  // made before the lock is taken
  auto node = std::make_unique<Update_content_commands>();
  node->target = target;
  node->command_flags = code & flags_mask;
  node->commands.push_back(code);
  Spin_guard hold(m_lock);
  auto old = std::find_if(m_nodes.begin(), m_nodes.end(), [&](const auto& n) { return n->target == target; });
  if (old != m_nodes.end()) {
    (*old)->commands.push_back(code);
    node->commands = std::move((*old)->commands);
    node->command_flags |= (*old)->command_flags;
    m_nodes.erase(old);
  }
  if (m_nodes.empty()) {
    m_nodes.push_back(std::move(node));
    return;
  }
  // after the head, past the nodes of a lower order
  std::size_t at = 1;
  while (at < m_nodes.size() && m_nodes[at]->order < node->order) ++at;
  m_nodes.insert(m_nodes.begin() + static_cast<std::ptrdiff_t>(at), std::move(node));
}

std::size_t Thread_update_queue::deliver() {
  std::vector<std::unique_ptr<Update_content_commands>> taken;
  {
    Spin_guard hold(m_lock);
    taken.swap(m_nodes);
  }
  for (const auto& n : taken)
    if (n->target) n->target->on_update_commands(n->commands, n->command_flags);
  return taken.size();
}

void Thread_update_queue::remove_target(const iUpdate_target* target) {
  Spin_guard hold(m_lock);
  std::erase_if(m_nodes, [&](const auto& n) { return n->target == target; });
}

std::vector<Update_content_commands> Thread_update_queue::pending() const {
  Spin_guard hold(m_lock);
  std::vector<Update_content_commands> out;
  for (const auto& n : m_nodes) out.push_back(*n);
  return out;
}

Thread_update_queue& thread_update_queue() {
  thread_local Thread_update_queue queue;
  return queue;
}

void post_update_command(iUpdate_target* target, std::uint32_t code) {
  Thread_update_queue& q = thread_update_queue();
  q.add_command(code, target);
  if (q.wake) q.wake();
}

// --- projectors ---

namespace {
Register_projector_interface* g_registration = nullptr;
}

Register_projector_interface::Register_projector_interface() { g_registration = this; }

Register_projector_interface::~Register_projector_interface() {
  if (g_registration == this) g_registration = nullptr;
}

Register_projector_interface* Register_projector_interface::instance() noexcept { return g_registration; }

const void* Register_store_projectors::spreadsheet_type() {
  static const char itspreadsheet = 0;
  return &itspreadsheet;
}

Projector_interface& Register_store_projectors::store_projector() {
  static Projector_interface projector;
  return projector;
}

void Register_store_projectors::register_projectors(Projector_registry& registry, std::uint32_t flags) {
  if (!(flags & 1)) return;
  Presenter_info info;
  info.config(spreadsheet_type(), 2, &store_projector());
  registry.infos.push_back(info);
  registry.infos.push_back({spreadsheet_type(), 3, &store_projector()});
}

void projectors_controller::register_all(Projector_registry& registry, std::uint32_t flags) const {
  for (const Entry& e : m_entries) {
    if (Register_projector_interface* r = Register_projector_interface::instance()) r->register_projectors(registry, flags);
    if (e) e(registry);
  }
}
