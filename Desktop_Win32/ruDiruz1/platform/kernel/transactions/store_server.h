// The store server: the one change path of a store. It owns the store threads
// it allocates, records every change into the calling store thread's open
// transaction (the undo and redo history), passes every change on to the
// listeners behind it (the sensors), and holds the lock the store's data is
// read and written under: changes under an exclusive hold, reads in read
// contexts under shared holds.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/qserver_exception.h"
#include "platform/kernel/transactions/store_transaction.h"

namespace kernel {

class Store_server;
struct Store_thread_replay;

// The store work of one store thread. Its history is touched only under the
// exclusive hold of the server's data lock.
class qThread_store_state {
public:
  static constexpr std::size_t default_undo_depth = 200;

  qThread_store_state(Store_server& server, std::string name, int kind, qThread* parent)
      : m_server(&server), m_name(std::move(name)), m_kind(kind), m_parent(parent) {}

  [[nodiscard]] Store_server& server() const noexcept { return *m_server; }
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  [[nodiscard]] int kind() const noexcept { return m_kind; }
  [[nodiscard]] qThread* parent() const noexcept { return m_parent; }

  // The document the thread works for (not owned) and its interaction words.
  void* document = nullptr;
  std::atomic<std::uint16_t> mode{0};        // 2 during kernel work that the UI must not interrupt
  std::atomic<std::int32_t> modal_count{0};  // modal windows open over the thread
  std::atomic<std::uint32_t> state_flags{0};
  std::int32_t tag = 0;  // the field the allocator's caller clears

  [[nodiscard]] bool has_open_transaction() const noexcept { return m_open_size.load() > 0; }
  [[nodiscard]] std::size_t undo_count() const noexcept { return m_undo_size.load(); }
  [[nodiscard]] std::size_t redo_count() const noexcept { return m_redo_size.load(); }
  [[nodiscard]] std::int32_t read_context_count() const noexcept { return m_read_contexts.load(); }
  void set_undo_depth(std::size_t depth) noexcept { m_undo_depth = depth == 0 ? 1 : depth; }

private:
  friend class Store_server;
  friend class QRead_context;
  friend class ::qThread;
  friend struct Store_thread_replay;
  friend class Undo_section;
  void sync_sizes() noexcept {
    m_open_size = m_open.changes.size();
    m_undo_size = m_undo.size();
    m_redo_size = m_redo.size();
  }

  Store_server* m_server;
  std::string m_name;
  int m_kind;
  qThread* m_parent;
  Store_transaction m_open;
  std::vector<Store_transaction> m_undo;
  std::vector<Store_transaction> m_redo;
  std::size_t m_undo_depth = default_undo_depth;
  bool m_replaying = false;
  std::atomic<std::size_t> m_open_size{0}, m_undo_size{0}, m_redo_size{0};
  std::atomic<std::int32_t> m_read_contexts{0};
};

// A registered read context: while it lives, its thread holds the store's data
// lock shared, so no change happens under its reads.
class QRead_context {
public:
  QRead_context() = default;
  QRead_context(const QRead_context&) = delete;
  QRead_context& operator=(const QRead_context&) = delete;
  ~QRead_context() { unregister(); }

  [[nodiscard]] bool is_registered() const noexcept { return m_guard != nullptr; }
  void unregister() noexcept;

private:
  friend class ::qThread;
  std::unique_ptr<Rw_lock_guard> m_guard;
  qThread_store_state* m_state = nullptr;
};

// Makes a store thread the caller's for a scope, holding the store's data lock
// exclusively, so that changes made in it land in that thread's transaction.
class Store_write_scope {
public:
  explicit Store_write_scope(qThread& thread);
  Store_write_scope(const Store_write_scope&) = delete;
  Store_write_scope& operator=(const Store_write_scope&) = delete;
  ~Store_write_scope();

private:
  qThread* m_previous;
  Rw_lock_guard m_guard;
  Store_server* m_server = nullptr;
};

// What a thread commits while the section lives becomes one undo step when it
// ends: a mouse gesture that writes several times is taken back at once.
// Sections nest; only the outermost merges.
class Undo_section {
public:
  explicit Undo_section(qThread* thread) noexcept;
  Undo_section(const Undo_section&) = delete;
  Undo_section& operator=(const Undo_section&) = delete;
  ~Undo_section();

private:
  qThread_store_state* m_state = nullptr;
  std::size_t m_mark = 0;
  bool m_outer = false;
};

// Runs `change` in a write scope of `thread` as one transaction: committed when
// it answers true, else taken back to the changes open before it. An exception
// counts as false, its text in `error`.
template <class F>
bool run_as_one_change(qThread& thread, F&& change, std::string& error) {
  const std::size_t mark = thread.open_change_count();
  bool ok = false;
  {
    Store_write_scope scope(thread);
    try {
      ok = change();
    } catch (const std::exception& e) {
      error = e.what();
      ok = false;
    }
  }
  if (ok)
    thread.commit_transaction(true, false);
  else if (!thread.rollback_transaction(mark))
    error += " (the partial changes could not be taken back)";
  return ok;
}

class Store_server : private iStore_change_listener {
public:
  static constexpr std::uint32_t busy_bit = 4;

  using Commit_listener = std::function<void(qThread&, const Store_transaction&)>;
  using Exception_reporter = std::function<void(qThread*, const qserver_exception&, int)>;

  Store_server() = default;
  Store_server(const Store_server&) = delete;
  Store_server& operator=(const Store_server&) = delete;
  ~Store_server();

  // Becomes the store's change listener; null detaches.
  void attach(qStore* store);
  // The server's state word: busy_bit while it carries out kernel work the user interface waits for.
  [[nodiscard]] bool is_busy() const noexcept { return (m_state_flags.load() & busy_bit) != 0; }
  void set_busy(bool busy) noexcept {
    if (busy)
      m_state_flags.fetch_or(busy_bit);
    else
      m_state_flags.fetch_and(~busy_bit);
  }
  [[nodiscard]] qStore* store() const noexcept { return m_store; }
  [[nodiscard]] Rw_lock& data_lock() noexcept { return m_data_lock; }

  // A new store thread, owned by the server until release_qthread.
  qThread* allocate_qthread(std::string name, int kind, qThread* parent);
  bool release_qthread(qThread* thread);
  [[nodiscard]] bool owns(const qThread* thread) const;
  // The thread changes are recorded in when the caller has no store thread of this server.
  [[nodiscard]] qThread* main_thread() const noexcept { return m_main.load(); }
  void set_main_thread(qThread* thread) noexcept { m_main = thread; }

  // Reports the failure (through the reporter when one is set) and counts it.
  void handle_qserver_exception(qThread* thread, const qserver_exception& e, int flags);
  void set_exception_reporter(Exception_reporter reporter);
  [[nodiscard]] std::uint32_t exceptions_handled() const noexcept { return m_exceptions.load(); }

  // Listeners told of every change after the transaction recorder; not owned.
  void add_change_listener(iStore_change_listener* listener);
  void remove_change_listener(iStore_change_listener* listener);
  void add_commit_listener(Commit_listener listener);
  // A run of changes (runs nest; the outermost counts), opened and closed by
  // the writer holding the data lock alone: the store gathers its collection
  // edits meanwhile, and listeners may wait for the close to act on them.
  void open_change_run();
  void close_change_run();

  std::atomic<std::uint32_t> state_flags{0};

private:
  friend class ::qThread;
  friend struct Store_thread_replay;
  qThread_store_state* recording_state();
  std::atomic<std::uint32_t> m_state_flags{0};
  void record(Change_record record);
  template <class F>
  void forward(F&& f);

  void on_item_created(qItem& item) override;
  void on_item_deleted(qItem& item) override;
  void on_item_renamed(qItem& item, const std::string& old_name) override;
  void on_property_changed(qItem& item, std::size_t property, const Property_value& old_value,
                           const Property_value& new_value) override;
  void on_collection_changed(qCollection& collection, const Collection_change& change) override;

  struct Owned_thread {
    std::unique_ptr<qThread> thread;
    std::unique_ptr<qThread_store_state> state;
  };

  qStore* m_store = nullptr;
  std::atomic<int> m_change_runs{0};
  Rw_lock m_data_lock;
  mutable std::mutex m_mutex;  // threads, listeners, reporter
  std::vector<Owned_thread> m_threads;
  std::vector<iStore_change_listener*> m_listeners;
  std::vector<Commit_listener> m_commit_listeners;
  Exception_reporter m_reporter;
  std::atomic<qThread*> m_main{nullptr};
  std::atomic<std::uint32_t> m_exceptions{0};
};

// The process's store server and its main store thread.
extern Store_server store_server;
extern std::atomic<qThread*> system_main_thread;

// The store thread the calling OS thread works in (null: none).
void set_current_calling_thread(qThread* thread) noexcept;
[[nodiscard]] qThread* current_calling_thread() noexcept;

}  // namespace kernel
