/*
 * Changes reach the server as calls from the store it is attached to; each is recorded in the open
 * transaction of a store thread and then forwarded to the change listeners. Committing moves the
 * open transaction to the undo history, and undo and redo play a step through the same path with
 * recording switched off, so listeners still hear of it. The data lock guards the store and the
 * histories, while the server's own mutex guards its lists and is taken second where both are
 * held. The calling thread is kept per OS thread.
 */
#include "platform/kernel/transactions/store_server.h"

#include <algorithm>
#include <iterator>

namespace kernel {

Store_server store_server;
std::atomic<qThread*> system_main_thread{nullptr};

namespace {
thread_local qThread* t_calling_thread = nullptr;

// Makes `thread` the caller's store thread until the scope ends.
class Calling_thread_scope {
public:
  explicit Calling_thread_scope(qThread* thread) noexcept : m_previous(t_calling_thread) { t_calling_thread = thread; }
  ~Calling_thread_scope() { t_calling_thread = m_previous; }
  Calling_thread_scope(const Calling_thread_scope&) = delete;
  Calling_thread_scope& operator=(const Calling_thread_scope&) = delete;

private:
  qThread* m_previous;
};
}  // namespace

void set_current_calling_thread(qThread* thread) noexcept { t_calling_thread = thread; }
qThread* current_calling_thread() noexcept { return t_calling_thread; }

// --- read contexts and write scopes ---

void QRead_context::unregister() noexcept {
  if (!m_guard) return;
  m_guard.reset();
  // The count is still above zero after the lock is let go, so release_qthread refuses to free the
  // state until this decrement is done.
  if (m_state) --m_state->m_read_contexts;
  m_state = nullptr;
}

// The lock is taken before the calling thread is switched and the run is opened. A thread without
// store state gets no lock to hold and opens no run.
Store_write_scope::Store_write_scope(qThread& thread)
    : m_previous(t_calling_thread),
      m_guard(nullptr, thread.store_state ? &thread.store_state->server().data_lock() : nullptr,
              Rw_lock_guard::exclusive) {
  t_calling_thread = &thread;
  if (thread.store_state) {
    m_server = &thread.store_state->server();
    m_server->open_change_run();
  }
}

Store_write_scope::~Store_write_scope() {
  // The run closes in the destructor body, before the guard member is destroyed, so listeners hear
  // of the close while the data lock is still held.
  if (m_server) m_server->close_change_run();
  t_calling_thread = m_previous;
}

namespace {
thread_local int t_undo_sections = 0;
}

// Nesting is counted per OS thread, whichever qThread is passed. The outermost section remembers
// the length of the undo history, so that later steps can be told from earlier ones.
Undo_section::Undo_section(qThread* thread) noexcept
    : m_state(thread ? thread->store_state : nullptr), m_outer(t_undo_sections++ == 0) {
  if (m_state && m_outer) {
    Rw_lock_guard hold(nullptr, &m_state->server().data_lock(), Rw_lock_guard::exclusive);
    m_mark = m_state->m_undo.size();
  }
}

Undo_section::~Undo_section() {
  --t_undo_sections;
  if (!m_state || !m_outer) return;
  Rw_lock_guard hold(nullptr, &m_state->server().data_lock(), Rw_lock_guard::exclusive);
  std::vector<Store_transaction>& undo = m_state->m_undo;
  // the history may have been trimmed at its depth meanwhile
  const std::size_t first = std::min(m_mark, undo.size());
  // A single step needs no merging. With a mark of 3 and six steps now, steps 3, 4 and 5 become
  // one, in their old order, and the history ends with four.
  if (undo.size() - first < 2) return;
  Store_transaction merged;
  for (std::size_t i = first; i < undo.size(); ++i)
    for (Change_record& c : undo[i].changes) merged.changes.push_back(std::move(c));
  undo.resize(first);
  undo.push_back(std::move(merged));
  // The counts are atomic copies that other threads read without the data lock, so they are
  // refreshed after each direct edit of a history.
  m_state->sync_sizes();
}

// --- the server ---

Store_server::~Store_server() { attach(nullptr); }

void Store_server::attach(qStore* store) {
  Rw_lock_guard hold(nullptr, &m_data_lock, Rw_lock_guard::exclusive);
  const bool in_run = m_change_runs.load() > 0;
  // When the store is swapped during an open run, the hold on collection edits moves along: the
  // old store is released here and the new one held below, so the release at the end of the run
  // has a matching hold.
  if (m_store && in_run) m_store->release_collection_edits();
  // Another listener may have taken the place since; it is left alone.
  if (m_store && m_store->change_listener() == this) m_store->set_change_listener(nullptr);
  m_store = store;
  if (m_store) m_store->set_change_listener(this);
  if (m_store && in_run) m_store->hold_collection_edits();
}

void Store_server::open_change_run() {
  // fetch_add gives the count before the call, so anything but zero means a nested run, which
  // neither holds the store again nor tells the listeners.
  if (m_change_runs.fetch_add(1) != 0) return;
  if (m_store) m_store->hold_collection_edits();
  forward([](iStore_change_listener& l) { l.on_change_run(true); });
}

void Store_server::close_change_run() {
  // A close without an open run is ignored. At depth 2 the first close sees 2 and stops; the
  // second sees 1 and ends the run.
  if (m_change_runs.load() <= 0 || m_change_runs.fetch_sub(1) != 1) return;
  // The store lets go of its gathered edits first, so listeners hear that the run is over only
  // after that.
  if (m_store) m_store->release_collection_edits();
  forward([](iStore_change_listener& l) { l.on_change_run(false); });
}

qThread* Store_server::allocate_qthread(std::string name, int kind, qThread* parent) {
  Owned_thread owned{std::make_unique<qThread>(),
                     std::make_unique<qThread_store_state>(*this, std::move(name), kind, parent)};
  // Moving the owners into the vector does not move the objects they point to, so this pointer and
  // the thread's store_state stay valid until release_qthread.
  qThread* t = owned.thread.get();
  t->store_state = owned.state.get();
  std::lock_guard lock(m_mutex);
  m_threads.push_back(std::move(owned));
  return t;
}

// Fails for a thread the server does not own or one with registered read contexts. Ownership moves
// to the two outer locals, so the destructors run after both locks are released.
bool Store_server::release_qthread(qThread* thread) {
  std::unique_ptr<qThread> gone_thread;
  std::unique_ptr<qThread_store_state> gone_state;
  {
    Rw_lock_guard hold(nullptr, &m_data_lock, Rw_lock_guard::exclusive);
    std::lock_guard lock(m_mutex);
    auto it = std::find_if(m_threads.begin(), m_threads.end(),
                           [thread](const Owned_thread& o) { return o.thread.get() == thread; });
    if (it == m_threads.end() || it->state->read_context_count() > 0) return false;
    gone_thread = std::move(it->thread);
    gone_state = std::move(it->state);
    m_threads.erase(it);
    qThread* expected = thread;
    // Clears the main thread only if it is still the one being released.
    m_main.compare_exchange_strong(expected, nullptr);
  }
  if (t_calling_thread == thread) t_calling_thread = nullptr;
  return true;
}

bool Store_server::owns(const qThread* thread) const {
  std::lock_guard lock(m_mutex);
  return std::any_of(m_threads.begin(), m_threads.end(),
                     [thread](const Owned_thread& o) { return o.thread.get() == thread; });
}

void Store_server::set_exception_reporter(Exception_reporter reporter) {
  std::lock_guard lock(m_mutex);
  m_reporter = std::move(reporter);
}

void Store_server::handle_qserver_exception(qThread* thread, const qserver_exception& e, int flags) {
  Exception_reporter reporter;
  {
    std::lock_guard lock(m_mutex);
    // The reporter is copied so that it runs without the mutex and may itself call methods that
    // take it. With no reporter set, the failure is only counted.
    reporter = m_reporter;
  }
  ++m_exceptions;
  if (reporter) reporter(thread, e, flags);
}

void Store_server::add_change_listener(iStore_change_listener* listener) {
  {
    std::lock_guard lock(m_mutex);
    // A null or already listed listener is ignored and also gets no on_change_run call.
    if (!listener || std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end()) return;
    m_listeners.push_back(listener);
  }
  // one that comes learns whether a run is open (one that left during a run
  // never heard it close)
  listener->on_change_run(m_change_runs.load() > 0);
}

void Store_server::remove_change_listener(iStore_change_listener* listener) {
  std::lock_guard lock(m_mutex);
  m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

void Store_server::add_commit_listener(Commit_listener listener) {
  std::lock_guard lock(m_mutex);
  // Duplicates are not filtered: a function added twice is called twice for each notified commit.
  m_commit_listeners.push_back(std::move(listener));
}

// Prefers the caller's thread, but only if it belongs to this server; otherwise the main thread
// takes the change, under the same condition. With neither, the result is null and the change goes
// unrecorded, though listeners are still told.
qThread_store_state* Store_server::recording_state() {
  qThread* t = t_calling_thread;
  if (!t || !t->store_state || &t->store_state->server() != this) t = m_main.load();
  return t && t->store_state && &t->store_state->server() == this ? t->store_state : nullptr;
}

void Store_server::record(Change_record record) {
  qThread_store_state* state = recording_state();
  // Replayed changes come through here too; recording them would put an undo into the open
  // transaction as new work.
  if (!state || state->m_replaying) return;
  state->m_open.changes.push_back(std::move(record));
  state->m_open_size = state->m_open.changes.size();
}

// Calls the listeners from a copy made under the mutex, so a listener may add or remove listeners
// during its call. Such a change counts from the next forward on.
template <class F>
void Store_server::forward(F&& f) {
  std::vector<iStore_change_listener*> listeners;
  {
    std::lock_guard lock(m_mutex);
    listeners = m_listeners;
  }
  for (auto* l : listeners) f(*l);
}

void Store_server::on_item_created(qItem& item) {
  Change_record r;
  r.kind = Change_kind::created;
  r.item = qItem_ptr(&item);
  // The position is read now, since later changes to the collection can shift it.
  r.instance_position = item.GetType().GetQAllItemCollection()->GetItemPos(item);
  record(std::move(r));
  forward([&](iStore_change_listener& l) { l.on_item_created(item); });
}

void Store_server::on_item_deleted(qItem& item) {
  Change_record r;
  r.kind = Change_kind::deleted;
  r.item = qItem_ptr(&item);
  r.instance_position = item.GetType().GetQAllItemCollection()->GetItemPos(item);
  record(std::move(r));
  forward([&](iStore_change_listener& l) { l.on_item_deleted(item); });
}

void Store_server::on_item_renamed(qItem& item, const std::string& old_name) {
  Change_record r;
  r.kind = Change_kind::renamed;
  r.item = qItem_ptr(&item);
  r.old_name = old_name;
  // The new name is read from the item, so the store has to call this after the rename has taken
  // effect.
  r.new_name = item.GetName();
  record(std::move(r));
  forward([&](iStore_change_listener& l) { l.on_item_renamed(item, old_name); });
}

void Store_server::on_property_changed(qItem& item, std::size_t property, const Property_value& old_value,
                                       const Property_value& new_value) {
  Change_record r;
  r.kind = Change_kind::property;
  r.item = qItem_ptr(&item);
  r.property = property;
  r.old_value = old_value;
  r.new_value = new_value;
  record(std::move(r));
  forward([&](iStore_change_listener& l) { l.on_property_changed(item, property, old_value, new_value); });
}

void Store_server::on_collection_changed(qCollection& collection, const Collection_change& change) {
  // A collection is recorded through its owner and property index, so one without an owner leaves
  // no record and is only forwarded.
  if (collection.owner()) {
    Change_record r;
    r.kind = Change_kind::collection;
    r.item = qItem_ptr(collection.owner());
    r.property = collection.property_index();
    r.change = change;
    record(std::move(r));
  }
  forward([&](iStore_change_listener& l) { l.on_collection_changed(collection, change); });
}

}  // namespace kernel

// --- the store work of qThread ---

namespace kernel {

struct Store_thread_replay {
  static bool run(qThread& thread, bool backwards);

  // A run of changes for the scope's life.
  class Run {
  public:
    explicit Run(Store_server& server) : m_server(server) { m_server.open_change_run(); }
    ~Run() { m_server.close_change_run(); }
    Run(const Run&) = delete;
    Run& operator=(const Run&) = delete;

  private:
    Store_server& m_server;
  };

  // While a thread replays changes through the store's change path: it is the
  // calling thread and its changes are not recorded again. Both are put back
  // as they were on every exit, an exception's included.
  class Scope {
  public:
    Scope(qThread& thread, qThread_store_state& state) noexcept
        : m_state(state), m_previous(current_calling_thread()), m_was_replaying(state.m_replaying) {
      set_current_calling_thread(&thread);
      state.m_replaying = true;
    }
    ~Scope() {
      m_state.m_replaying = m_was_replaying;
      set_current_calling_thread(m_previous);
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    qThread_store_state& m_state;
    qThread* m_previous;
    bool m_was_replaying;
  };
};

}  // namespace kernel

using kernel::qThread_store_state;

std::size_t qThread::open_change_count() const noexcept { return store_state ? store_state->m_open_size.load() : 0; }

// Takes back the open changes from index keep on and leaves the earlier ones open. With five open
// and keep at 2, the last three are cut off and played backwards; success leaves two open, failure
// appends the three again. A keep at or past the end succeeds with nothing to do.
bool qThread::rollback_transaction(std::size_t keep) {
  qThread_store_state* s = store_state;
  if (!s) return false;
  kernel::Store_server& server = s->server();
  Rw_lock_guard hold(nullptr, &server.m_data_lock, Rw_lock_guard::exclusive);
  auto& open = s->m_open.changes;
  if (keep >= open.size()) return true;
  kernel::qStore* store = server.store();
  if (!store) return false;
  kernel::Store_transaction tail;
  tail.changes.assign(std::make_move_iterator(open.begin() + static_cast<std::ptrdiff_t>(keep)),
                      std::make_move_iterator(open.end()));
  open.resize(keep);
  bool ok = false;
  try {
    // The scope is declared before the run and so ends after it: changes the store passes on while
    // the run closes still count as replay and are not recorded.
    const kernel::Store_thread_replay::Scope replaying(*this, *s);
    const kernel::Store_thread_replay::Run run(server);
    ok = kernel::play_transaction(*store, tail, true);
  } catch (...) {
    ok = false;
  }
  // A refused step leaves the store as it was, so the changes stay open.
  if (!ok)
    for (auto& r : tail.changes) open.push_back(std::move(r));
  s->sync_sizes();
  return ok;
}

// Succeeds with nothing open too, but commit listeners are called only for a non-empty
// transaction.
bool qThread::commit_transaction(bool notify, bool checkpoint) {
  qThread_store_state* s = store_state;
  if (!s) return false;
  kernel::Store_server& server = s->server();
  Rw_lock_guard hold(nullptr, &server.m_data_lock, Rw_lock_guard::exclusive);
  if (!s->m_open.empty()) {
    s->m_undo.push_back(std::move(s->m_open));
    s->m_open = {};
    // A new step makes the undone ones unreachable, since they were to be played on a state that
    // no longer holds.
    s->m_redo.clear();
    if (s->m_undo.size() > s->m_undo_depth) s->m_undo.erase(s->m_undo.begin());
    if (notify) {
      std::vector<kernel::Store_server::Commit_listener> listeners;
      {
        std::lock_guard lock(server.m_mutex);
        listeners = server.m_commit_listeners;
      }
      // Listeners run under the exclusive data lock, and the transaction they get is a reference
      // into the history, good only for the call. The depth is at least 1, so trimming cannot
      // remove this newest step.
      for (auto& l : listeners) l(*this, s->m_undo.back());
    }
  }
  // A checkpoint drops both histories, the step just committed included, so nothing before it can
  // be undone.
  if (checkpoint) {
    s->m_undo.clear();
    s->m_redo.clear();
  }
  s->sync_sizes();
  return true;
}

namespace kernel {

bool Store_thread_replay::run(qThread& thread, bool backwards) {
  qThread_store_state* s = thread.store_state;
  if (!s) return false;
  kernel::Store_server& server = s->server();
  kernel::qStore* store = server.store();
  if (!store) return false;
  // Open changes become a step of their own first, so undo takes them back before older steps. For
  // redo, this commit empties the redo history and the call then returns false.
  if (s->has_open_transaction()) thread.commit_transaction(false, false);
  Rw_lock_guard hold(nullptr, &server.data_lock(), Rw_lock_guard::exclusive);
  auto& from = backwards ? s->m_undo : s->m_redo;
  auto& to = backwards ? s->m_redo : s->m_undo;
  if (from.empty()) return false;
  bool ok = false;
  {
    const Scope replaying(thread, *s);
    const Run run(server);
    ok = play_transaction(*store, from.back(), backwards);
  }
  // The step changes sides only after a successful replay: three undo steps and no redo become two
  // and one. A refused step stays where it was and can be tried again.
  if (ok) {
    to.push_back(std::move(from.back()));
    from.pop_back();
  }
  s->sync_sizes();
  return ok;
}

}  // namespace kernel

bool qThread::undo() { return kernel::Store_thread_replay::run(*this, true); }
bool qThread::redo() { return kernel::Store_thread_replay::run(*this, false); }

bool qThread::register_read_context(kernel::QRead_context& context) {
  qThread_store_state* s = store_state;
  if (!s || context.is_registered()) return false;
  // Waits while a writer holds the lock; the context is counted only once the shared hold is
  // gained.
  context.m_guard = std::make_unique<Rw_lock_guard>(nullptr, &s->server().data_lock(), Rw_lock_guard::shared);
  context.m_state = s;
  ++s->m_read_contexts;
  return true;
}
