#include "spreadsheet/sheet/update_commands.h"

#include <mutex>
#include <unordered_set>
#include <utility>

namespace {

struct Live_targets {
  std::mutex lock;
  std::unordered_set<const User_assistance_interface*> targets;
};
// Never destroyed: targets of static lifetime may go after it would.
Live_targets& live_targets() {
  static auto* live = new Live_targets;
  return *live;
}

}  // namespace

User_assistance_interface::User_assistance_interface() {
  Live_targets& live = live_targets();
  const std::lock_guard guard(live.lock);
  live.targets.insert(this);
}

User_assistance_interface::User_assistance_interface(const User_assistance_interface&)
    : User_assistance_interface() {}

User_assistance_interface::~User_assistance_interface() {
  Live_targets& live = live_targets();
  const std::lock_guard guard(live.lock);
  live.targets.erase(this);
}

bool assistance_interface_alive(const User_assistance_interface* target) noexcept {
  if (!target) return false;
  Live_targets& live = live_targets();
  const std::lock_guard guard(live.lock);
  return live.targets.count(target) != 0;
}

void command_list_clear(Command_chain& chain) noexcept {
  for (Update_content_command* n = chain.first; n;) {
    Update_content_command* next = n->next;
    n->next = n->previous = nullptr;
    n = next;
  }
  chain = {};
}

Update_content_command* command_list_prepend(Command_chain& chain, Command_chain& nodes) noexcept {
  if (nodes.first) {
    if (chain.first) {
      nodes.last->next = chain.first;
      chain.first->previous = nodes.last;
      chain.first = nodes.first;
    } else {
      chain = nodes;
    }
    nodes = {};
  }
  return chain.last;
}

Update_content_command* command_list_append(Command_chain& chain, Command_chain& nodes) noexcept {
  Update_content_command* old_first = chain.first;
  if (nodes.first) {
    if (chain.last) {
      chain.last->next = nodes.first;
      nodes.first->previous = chain.last;
      chain.last = nodes.last;
    } else {
      chain = nodes;
    }
    nodes = {};
  }
  return old_first;
}

Update_content_commands::Update_content_commands(std::uint32_t code, User_assistance_interface* t)
    : Update_content_commands(std::make_unique<Update_content_command>(code), t) {}

Update_content_commands::Update_content_commands(std::unique_ptr<Update_content_command> command,
                                                 User_assistance_interface* t)
    : target(t) {
  add(std::move(command));
}

Update_content_commands::~Update_content_commands() {
  for (Update_content_command* n = chain.first; n;) {
    Update_content_command* next = n->next;
    delete n;
    n = next;
  }
}

void Update_content_commands::add(std::unique_ptr<Update_content_command> command) noexcept {
  if (!command) return;
  class_bits |= command->kind & update_command_kind::class_mask;
  Command_chain one{command.get(), command.get()};
  command.release();
  command_list_append(chain, one);
}

void Update_content_commands::join_commands(Update_content_commands& older) noexcept {
  if (&older == this) return;
  command_list_prepend(chain, older.chain);
  class_bits |= older.class_bits;
}

std::vector<const Update_content_command*> Update_content_commands::commands() const {
  std::vector<const Update_content_command*> out;
  for (const Update_content_command* n = chain.first; n; n = n->next) out.push_back(n);
  return out;
}

Thread_update_queue::~Thread_update_queue() {
  while (m_first) {
    Update_content_commands* b = m_first;
    m_first = b->next;
    delete b;
  }
}

std::unique_ptr<Update_content_commands> Thread_update_queue::unlink_for_target(
    const User_assistance_interface* target) noexcept {
  Update_content_commands* prev = nullptr;
  for (Update_content_commands* b = m_first; b; prev = b, b = b->next) {
    if (b->target != target) continue;
    (prev ? prev->next : m_first) = b->next;
    b->next = nullptr;
    return std::unique_ptr<Update_content_commands>(b);
  }
  return nullptr;
}

void Thread_update_queue::post(std::unique_ptr<Update_content_commands> batch) {
  if (!batch) return;
  std::unique_ptr<Update_content_commands> merged;
  {
    Spin_lock_guard guard(m_lock);
    if (m_first) {
      merged = unlink_for_target(batch->target);
      if (merged) batch->join_commands(*merged);
    }
    Update_content_commands* b = batch.release();
    b->posted = ++m_posts;
    if (!m_first) {
      m_first = b;
    } else {
      Update_content_commands* after = m_first;
      while (after->next && after->next->order < b->order) after = after->next;
      b->next = after->next;
      after->next = b;
    }
  }
  // `merged` holds no commands any more; freed outside the lock.
}

void Thread_update_queue::add_command(std::uint32_t code, User_assistance_interface* target) {
  post(std::make_unique<Update_content_commands>(code, target));
}

std::unique_ptr<Update_content_commands> Thread_update_queue::take_for_target(const User_assistance_interface* target) {
  Spin_lock_guard guard(m_lock);
  return unlink_for_target(target);
}

void Thread_update_queue::forget_target(const User_assistance_interface* target) {
  for (;;) {
    std::unique_ptr<Update_content_commands> b = take_for_target(target);
    if (!b) return;
  }
}

std::size_t Thread_update_queue::deliver_pending() {
  // A target that posts again while it handles its batch must not keep this
  // loop going: only what was queued before the call is delivered. Taking
  // the batches one by one lets a target forget another on the way.
  std::uint64_t limit;
  {
    Spin_lock_guard guard(m_lock);
    limit = m_posts;
  }
  std::size_t delivered = 0;
  for (;;) {
    std::unique_ptr<Update_content_commands> b;
    {
      Spin_lock_guard guard(m_lock);
      if (!m_first || m_first->posted > limit) return delivered;
      b.reset(m_first);
      m_first = b->next;
      b->next = nullptr;
    }
    ++delivered;
    if (User_assistance_interface* t = b->target) t->on_update_commands(std::move(b), 0);
  }
}

void Thread_update_queue::wake() {
  if (m_waker) m_waker();
}

std::vector<const Update_content_commands*> Thread_update_queue::pending() const {
  std::vector<const Update_content_commands*> out;
  Spin_lock_guard guard(m_lock);
  for (const Update_content_commands* b = m_first; b; b = b->next) out.push_back(b);
  return out;
}

Thread_update_queue& thread_update_queue() {
  thread_local Thread_update_queue queue;
  return queue;
}

bool Assistance_targets::is_active(const User_assistance_interface* target) const noexcept {
  for (const User_assistance_interface* t : active)
    if (t == target) return true;
  return false;
}

void Assistance_targets::push_front(User_assistance_interface* target) { active.push_front(target); }

void Assistance_targets::remove(const User_assistance_interface* target) noexcept {
  if (current == target) current = nullptr;
  active.remove_if([target](const User_assistance_interface* t) { return t == target; });
}

Assistance_targets& thread_assistance_targets() {
  thread_local Assistance_targets targets;
  return targets;
}

std::vector<std::uint32_t> update_command_codes(const Update_content_commands& batch) {
  std::vector<std::uint32_t> out;
  for (const Update_content_command* n = batch.chain.first; n; n = n->next) out.push_back(n->kind);
  return out;
}

void post_update_command(User_assistance_interface* target, std::uint32_t code) {
  Thread_update_queue& q = thread_update_queue();
  q.add_command(code, target);
  q.wake();
}

void update_content(User_assistance_interface& target, std::uint32_t code) {
  target.on_update_commands(std::make_unique<Update_content_commands>(code, &target), 0);
}
