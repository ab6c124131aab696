// The per-thread queue of update commands: commands for one target window are
// merged into one node while they wait; the queue's window is woken to take
// them. Projector registration of the store's spreadsheet presentations.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// A window that receives update commands.
class iUpdate_target {
 public:
  virtual ~iUpdate_target() = default;
  virtual void on_update_commands(const std::vector<std::uint32_t>& codes, std::uint32_t command_flags) = 0;
};

struct Update_content_commands {
  std::uint32_t order = 0;
  std::uint32_t command_flags = 0;  // union of bits 20..27 of the codes
  iUpdate_target* target = nullptr;
  std::vector<std::uint32_t> commands;
};

class Thread_update_queue {
 public:
  static constexpr std::uint32_t flags_mask = 0x0FF00000;
  static constexpr unsigned wake_message = 874;

  // Queues one command; an older node of the same target is merged into the
  // new one, its commands first.
  void add_command(std::uint32_t code, iUpdate_target* target);
  // Hands every pending node to its target, in queue order.
  std::size_t deliver();
  // Forgets a target's pending commands (a window going away).
  void remove_target(const iUpdate_target* target);
  [[nodiscard]] std::vector<Update_content_commands> pending() const;
  // Wakes the queue's window; the default does nothing.
  std::function<void()> wake;

 private:
  struct Spin_guard {
    explicit Spin_guard(std::atomic_flag& f) : flag(f) { while (flag.test_and_set(std::memory_order_acquire)) {} }
    ~Spin_guard() { flag.clear(std::memory_order_release); }
    std::atomic_flag& flag;
  };
  mutable std::atomic_flag m_lock = ATOMIC_FLAG_INIT;
  std::vector<std::unique_ptr<Update_content_commands>> m_nodes;
};

// The calling thread's queue, made on first use.
Thread_update_queue& thread_update_queue();
// Queues the command on the calling thread's queue and wakes its window.
void post_update_command(iUpdate_target* target, std::uint32_t code);

// --- projectors ---

class Projector_interface {
 public:
  virtual ~Projector_interface() = default;
};

struct Presenter_info {
  const void* type = nullptr;  // the presentation item type
  std::uint32_t kind = 0;
  Projector_interface* projector = nullptr;
  void config(const void* t, std::uint32_t k, Projector_interface* p) {
    type = t;
    kind = k;
    projector = p;
  }
  friend bool operator==(const Presenter_info&, const Presenter_info&) = default;
};

struct Projector_registry {
  std::vector<Presenter_info> infos;
};

// The current registration object: constructing one makes it current,
// destroying it clears the instance.
class Register_projector_interface {
 public:
  Register_projector_interface();
  Register_projector_interface(const Register_projector_interface&) = delete;
  Register_projector_interface& operator=(const Register_projector_interface&) = delete;
  virtual ~Register_projector_interface();
  virtual void register_projectors(Projector_registry& registry, std::uint32_t flags) = 0;
  static Register_projector_interface* instance() noexcept;
};

// Registers the store projector for spreadsheet presentations of kinds 2 and 3.
class Register_store_projectors : public Register_projector_interface {
 public:
  static const void* spreadsheet_type();
  static Projector_interface& store_projector();
  void register_projectors(Projector_registry& registry, std::uint32_t flags) override;
};

// The kernel's list of those who ask for projectors at start-up.
class projectors_controller {
 public:
  using Entry = std::function<void(Projector_registry&)>;
  void add(Entry entry) { m_entries.push_back(std::move(entry)); }
  // Each entry, in list order, is answered by the current registration object.
  void register_all(Projector_registry& registry, std::uint32_t flags) const;

 private:
  std::vector<Entry> m_entries;
};
