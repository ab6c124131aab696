/*
 * Chains update commands, groups them into a batch per target and passes the batches through a
 * queue that each thread has for itself. post_update_command wraps a bare code in a batch, post()
 * folds a batch already waiting for the same target into the new one, and deliver_pending() or
 * take_for_target() moves the batch out to whoever handles it. update_content() skips the queue
 * and calls the target directly. Ownership travels with unique pointers, while a command's links
 * are raw pointers kept by its chain. The registry of living targets is shared by all threads
 * under a mutex; each queue's list has its own spin lock.
 */
#include "spreadsheet/sheet/update_commands.h"

#include <mutex>
#include <unordered_set>
#include <utility>

#include "platform/viz_os/thread_object.h"

namespace {

struct Live_targets {
  std::mutex lock;
  std::unordered_set<const User_assistance_interface*> targets;
};
// Never destroyed: targets of static lifetime may go after it would.
Live_targets& live_targets() {
  // Built on first use, so a target constructed during static initialization finds the registry
  // ready whatever the order of source files.
  static auto* live = new Live_targets;
  return *live;
}

}  // namespace

User_assistance_interface::User_assistance_interface() {
  Live_targets& live = live_targets();
  const std::lock_guard guard(live.lock);
  live.targets.insert(this);
}

// A copy is a new target at a new address, so it registers itself through the default constructor.
// A defaulted copy constructor would leave it unknown to assistance_interface_alive().
User_assistance_interface::User_assistance_interface(const User_assistance_interface&)
    : User_assistance_interface() {}

// The address leaves the registry after the destructors of derived classes have run, so during
// those the target still counts as alive.
User_assistance_interface::~User_assistance_interface() {
  Live_targets& live = live_targets();
  const std::lock_guard guard(live.lock);
  live.targets.erase(this);
}

// The pointer is compared and never dereferenced, so one to a destroyed target may be passed. The
// answer describes the moment of the look-up: the lock is released on return.
bool assistance_interface_alive(const User_assistance_interface* target) noexcept {
  if (!target) return false;
  Live_targets& live = live_targets();
  const std::lock_guard guard(live.lock);
  return live.targets.count(target) != 0;
}

Command_chain::Command_chain(Command_chain&& other) noexcept
    : m_first(std::exchange(other.m_first, nullptr)), m_last(std::exchange(other.m_last, nullptr)) {}

Command_chain& Command_chain::operator=(Command_chain&& other) noexcept {
  if (this != &other) {
    // The commands held so far are freed before the links are replaced; the test above keeps a
    // self-assignment from freeing the very commands it should keep.
    clear();
    m_first = std::exchange(other.m_first, nullptr);
    m_last = std::exchange(other.m_last, nullptr);
  }
  return *this;
}

void Command_chain::push_back(std::unique_ptr<Update_content_command> command) noexcept {
  if (!command) return;
  Update_content_command* n = command.release();
  n->next = nullptr;
  n->previous = m_last;
  (m_last ? m_last->next : m_first) = n;
  m_last = n;
}

void Command_chain::insert_after(Update_content_command* at, std::unique_ptr<Update_content_command> command) noexcept {
  if (!command) return;
  // A null position means the end of the chain, not its beginning.
  if (!at) {
    push_back(std::move(command));
    return;
  }
  Update_content_command* n = command.release();
  n->previous = at;
  n->next = at->next;
  (at->next ? at->next->previous : m_last) = n;
  at->next = n;
}

// A missing neighbour is read as "this is the end of the chain", and m_first or m_last is
// rewritten. A command of another chain would therefore corrupt the ends of this one.
std::unique_ptr<Update_content_command> Command_chain::take(Update_content_command* n) noexcept {
  if (!n) return nullptr;
  (n->previous ? n->previous->next : m_first) = n->next;
  (n->next ? n->next->previous : m_last) = n->previous;
  n->next = n->previous = nullptr;
  return std::unique_ptr<Update_content_command>(n);
}

void Command_chain::move_to_back(Update_content_command* n) noexcept {
  if (!n || n == m_last) return;
  push_back(take(n));
}

// Relinks the ends without visiting the nodes: [A, B] put before [C] gives [A, B, C] and answers
// C. An empty `older`, or the chain itself, changes nothing.
Update_content_command* Command_chain::prepend(Command_chain& older) noexcept {
  if (&older != this && older.m_first) {
    if (m_first) {
      older.m_last->next = m_first;
      m_first->previous = older.m_last;
      m_first = older.m_first;
    } else {
      m_first = older.m_first;
      m_last = older.m_last;
    }
    // `older` must forget the nodes, or its destructor would free commands that now belong here.
    older.m_first = older.m_last = nullptr;
  }
  return m_last;
}

Update_content_command* Command_chain::append(Command_chain& newer) noexcept {
  // Read before the splice, so the answer is null when this chain was empty, even if `newer`
  // brought commands.
  Update_content_command* old_first = m_first;
  if (&newer != this && newer.m_first) {
    if (m_last) {
      m_last->next = newer.m_first;
      newer.m_first->previous = m_last;
      m_last = newer.m_last;
    } else {
      m_first = newer.m_first;
      m_last = newer.m_last;
    }
    newer.m_first = newer.m_last = nullptr;
  }
  return old_first;
}

void Command_chain::clear() noexcept {
  for (Update_content_command* n = m_first; n;) {
    // The link is read before the node that holds it is freed.
    Update_content_command* next = n->next;
    delete n;
    n = next;
  }
  m_first = m_last = nullptr;
}

Update_content_commands::Update_content_commands(std::uint32_t code, User_assistance_interface* t)
    : Update_content_commands(std::make_unique<Update_content_command>(code), t) {}

Update_content_commands::Update_content_commands(std::unique_ptr<Update_content_command> command,
                                                 User_assistance_interface* t)
    : target(t) {
  add(std::move(command));
}

Update_content_commands::~Update_content_commands() = default;

void Update_content_commands::add(std::unique_ptr<Update_content_command> command) noexcept {
  if (!command) return;
  // The kind is read before the command is moved into the chain. A null command adds neither a
  // node nor a bit, so a batch can be empty.
  class_bits |= command->kind & update_command_kind::class_mask;
  chain.push_back(std::move(command));
}

void Update_content_commands::join_commands(Update_content_commands& older) noexcept {
  if (&older == this) return;
  chain.prepend(older.chain);
  class_bits |= older.class_bits;
}

// The pointers are borrowed: they hold while the batch keeps its commands.
std::vector<const Update_content_command*> Update_content_commands::commands() const {
  std::vector<const Update_content_command*> out;
  for (const Update_content_command* n = chain.first(); n; n = n->next) out.push_back(n);
  return out;
}

Thread_update_queue::~Thread_update_queue() {
  // one at a time: a long list would otherwise go as deep recursion
  while (m_first) m_first = std::move(m_first->next);
}

// The caller must hold m_lock. `link` points at the owning pointer itself, so the first batch and
// a later one are unlinked in the same way.
std::unique_ptr<Update_content_commands> Thread_update_queue::unlink_for_target(
    const User_assistance_interface* target) noexcept {
  for (std::unique_ptr<Update_content_commands>* link = &m_first; *link; link = &(*link)->next) {
    if ((*link)->target != target) continue;
    // `b` holds the batch while its successor moves into the slot it left; it goes to the caller
    // with a null `next`.
    std::unique_ptr<Update_content_commands> b = std::move(*link);
    *link = std::move(b->next);
    return b;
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
      // The waiting commands go in front of the new ones, but the result is queued as a new batch:
      // the place of the old one is given up.
      if (merged) batch->join_commands(*merged);
    }
    // Numbers rise with each post under the lock. A merged batch takes the new number too, so
    // older commands joined to it during a delivery wait along with it.
    batch->posted = ++m_posts;
    if (!m_first) {
      m_first = std::move(batch);
    } else {
      // The head is never displaced: the search starts behind it and stops at the first batch
      // whose order is not smaller. With orders 0, 1 and 3 waiting, a 2 lands between 1 and 3.
      Update_content_commands* after = m_first.get();
      while (after->next && after->next->order < batch->order) after = after->next.get();
      batch->next = std::move(after->next);
      after->next = std::move(batch);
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
    // Each pass frees its batch after take_for_target() has released the lock.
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
      // If five posts were made before the call, limit is 5; a batch posted by a target during
      // delivery gets 6 and ends the loop once it is at the head.
      if (!m_first || m_first->posted > limit) return delivered;
      b = std::move(m_first);
      m_first = std::move(b->next);
    }
    ++delivered;
    // Called with the lock released, so the target can post, take or forget batches of this queue
    // meanwhile. A batch without a target is counted and freed.
    if (User_assistance_interface* t = b->target) t->on_update_commands(std::move(b), 0);
  }
}

void Thread_update_queue::wake() {
  if (m_waker) m_waker();
}

// The queue still owns the batches, and the lock covers only the walk: a pointer is good until its
// batch is delivered, taken or merged.
std::vector<const Update_content_commands*> Thread_update_queue::pending() const {
  std::vector<const Update_content_commands*> out;
  Spin_lock_guard guard(m_lock);
  for (const Update_content_commands* b = m_first.get(); b; b = b->next.get()) out.push_back(b);
  return out;
}

Thread_update_queue& thread_update_queue() {
  static Per_thread_object<Thread_update_queue> queues;
  return queues.get();
}

bool Assistance_targets::is_active(const User_assistance_interface* target) const noexcept {
  for (const User_assistance_interface* t : active)
    if (t == target) return true;
  return false;
}

void Assistance_targets::push_front(User_assistance_interface* target) { active.push_front(target); }

void Assistance_targets::remove(const User_assistance_interface* target) noexcept {
  if (current == target) current = nullptr;
  // Removes every entry of the target, since push_front() does not look for duplicates.
  active.remove_if([target](const User_assistance_interface* t) { return t == target; });
}

Assistance_targets& thread_assistance_targets() {
  static Per_thread_object<Assistance_targets> targets;
  return targets.get();
}

std::vector<std::uint32_t> update_command_codes(const Update_content_commands& batch) {
  std::vector<std::uint32_t> out;
  for (const Update_content_command* n = batch.chain.first(); n; n = n->next) out.push_back(n->kind);
  return out;
}

void post_update_command(User_assistance_interface* target, std::uint32_t code) {
  Thread_update_queue& q = thread_update_queue();
  q.add_command(code, target);
  // Woken after the command is queued, so a waker that delivers at once finds it.
  q.wake();
}

// Batches already queued for the target are left waiting, so this command overtakes them.
void update_content(User_assistance_interface& target, std::uint32_t code) {
  target.on_update_commands(std::make_unique<Update_content_commands>(code, &target), 0);
}
