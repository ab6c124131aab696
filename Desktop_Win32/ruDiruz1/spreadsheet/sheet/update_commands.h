// Update commands: a window's repaints, scrolls and refresh codes described
// as small commands, batched per target window and queued per thread. Batches
// for one target merge while they wait; the target gets them when the
// thread's queue window handles message 874, or at once from the poster.
// The one per-thread queue of the program: spreadsheets, frames and controls
// all post here.
//
// Store edits reach the table through the store server: committed changes wake the cell sensors and
// the data set's index, and the presenter redraws exactly the affected cells: their update commands
// become rectangles queued for the frame (message 874) and painted alone into the back buffer. A
// scroll by rows or columns posts a scroll command with the strip it uncovers: the painter moves
// the pixels already drawn (`ScrollDC` on the back buffer, `ScrollWindowEx` on the screen) and
// paints the strip; when the cells would not land on the same pixels, the whole view is painted
// instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <vector>

#include "platform/viz_os/spin_lock.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_codes.h"

struct Update_content_command {
  explicit Update_content_command(std::uint32_t code) noexcept : kind(code) {}
  virtual ~Update_content_command() = default;
  Update_content_command(const Update_content_command&) = delete;
  Update_content_command& operator=(const Update_content_command&) = delete;

  Update_content_command* next = nullptr;
  Update_content_command* previous = nullptr;
  std::uint32_t kind;
};

struct Invalidate_command final : Update_content_command {
  Invalidate_command(const Vu_rect& r, Paint_layer layer_mask) noexcept
      : Update_content_command(update_command_kind::invalidate), rect(r), layers(layer_mask) {}
  Vu_rect rect;
  Paint_layer layers;
};

struct Scroll_command final : Update_content_command {
  Scroll_command(std::int32_t x, std::int32_t y, const Vu_rect& s, const Vu_rect& c) noexcept
      : Update_content_command(update_command_kind::scroll), dx(x), dy(y), scroll(s), clip(c) {}
  std::int32_t dx;
  std::int32_t dy;
  Vu_rect scroll;
  Vu_rect clip;
};

struct Scrollbar_redraw_command final : Update_content_command {
  Scrollbar_redraw_command(std::int32_t scrollbar_key, std::uint8_t b) noexcept
      : Update_content_command(update_command_kind::scrollbar_redraw), key(scrollbar_key), byte(b) {}
  std::int32_t key;
  std::uint8_t byte;
};

// A doubly linked chain of commands that owns them: a command taken out is
// handed over with its ownership, and what is left goes with the chain. The
// nodes' links are the chain's; a walk reads them (first(), next).
class Command_chain {
public:
  Command_chain() = default;
  Command_chain(const Command_chain&) = delete;
  Command_chain& operator=(const Command_chain&) = delete;
  Command_chain(Command_chain&& other) noexcept;
  Command_chain& operator=(Command_chain&& other) noexcept;
  ~Command_chain() { clear(); }

  [[nodiscard]] Update_content_command* first() const noexcept { return m_first; }
  [[nodiscard]] Update_content_command* last() const noexcept { return m_last; }
  [[nodiscard]] bool empty() const noexcept { return m_first == nullptr; }

  void push_back(std::unique_ptr<Update_content_command> command) noexcept;
  // Puts a command right after `at`, a command of this chain.
  void insert_after(Update_content_command* at, std::unique_ptr<Update_content_command> command) noexcept;
  // Takes a command of this chain out of it.
  [[nodiscard]] std::unique_ptr<Update_content_command> take(Update_content_command* command) noexcept;
  // Moves a command of this chain to its end.
  void move_to_back(Update_content_command* command) noexcept;
  // Puts the other chain's commands before this one's and empties it; answers
  // this chain's last command.
  Update_content_command* prepend(Command_chain& older) noexcept;
  // Puts the other chain's commands after this one's and empties it; answers
  // this chain's old first command.
  Update_content_command* append(Command_chain& newer) noexcept;
  // Frees every command.
  void clear() noexcept;

private:
  Update_content_command* m_first = nullptr;
  Update_content_command* m_last = nullptr;
};

inline void invalid_id_init(std::int32_t& word) noexcept { word = -1; }

class Update_content_commands;
struct Presentation_info;

// The window side of a target: it processes its batches and frees them.
// Every target is known while it lives (assistance_interface_alive), so that
// a pointer kept elsewhere is checked before it is used.
class User_assistance_interface {
public:
  User_assistance_interface();
  User_assistance_interface(const User_assistance_interface&);
  User_assistance_interface& operator=(const User_assistance_interface&) = default;
  virtual ~User_assistance_interface();
  virtual void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) = 0;
  // A notification from the spreadsheet this target hosts: the code of the
  // batch it acted on, or 4113 after its source changed.
  virtual int host_notify(std::uint32_t code) { return 0; }
  // 1 when the target shows a presentation, with `out` filled; 0 otherwise.
  virtual int get_presentation_contract(Presentation_info& out) { return 0; }
};
// True while the target exists (constructed and not yet destroyed).
[[nodiscard]] bool assistance_interface_alive(const User_assistance_interface* target) noexcept;
// Processes a batch of one bare command at once (no queue).
void update_content(User_assistance_interface& target, std::uint32_t code);

// The assistance targets of the calling thread: the current one (null: none)
// and the active ones, the one activated last first.
struct Assistance_targets {
  User_assistance_interface* current = nullptr;
  std::list<User_assistance_interface*> active;
  [[nodiscard]] bool is_active(const User_assistance_interface* target) const noexcept;
  void push_front(User_assistance_interface* target);
  // Leaves the list; stops being the current target.
  void remove(const User_assistance_interface* target) noexcept;
};
[[nodiscard]] Assistance_targets& thread_assistance_targets();

// A batch of commands for one target window.
class Update_content_commands {
public:
  Update_content_commands(std::uint32_t code, User_assistance_interface* target);
  Update_content_commands(std::unique_ptr<Update_content_command> command, User_assistance_interface* target);
  ~Update_content_commands();
  Update_content_commands(const Update_content_commands&) = delete;
  Update_content_commands& operator=(const Update_content_commands&) = delete;

  void add(std::unique_ptr<Update_content_command> command) noexcept;
  // Moves the other batch's commands in front of this one's (they are older)
  // and unites the class bits.
  void join_commands(Update_content_commands& older) noexcept;
  [[nodiscard]] std::vector<const Update_content_command*> commands() const;

  std::unique_ptr<Update_content_commands> next;  // the queue's list owns the batches after the first
  std::uint64_t posted = 0;  // the queue's post count when it was queued
  std::uint32_t order = 0;
  std::uint32_t class_bits = 0;
  User_assistance_interface* target;
  Command_chain chain;
};

// The update queue of one thread.
class Thread_update_queue {
public:
  Thread_update_queue() = default;
  ~Thread_update_queue();
  Thread_update_queue(const Thread_update_queue&) = delete;
  Thread_update_queue& operator=(const Thread_update_queue&) = delete;

  // Queues a batch, merging it with a pending batch of the same target.
  void post(std::unique_ptr<Update_content_commands> batch);
  void add_command(std::uint32_t code, User_assistance_interface* target);
  [[nodiscard]] std::unique_ptr<Update_content_commands> take_for_target(const User_assistance_interface* target);
  // Delivers the batches pending when called to their targets, in queue order
  // (message 874); batches posted meanwhile wait for the next delivery.
  // Answers how many were delivered.
  std::size_t deliver_pending();
  // Asks the queue window for a delivery; without one, nothing happens until
  // deliver_pending is called.
  void wake();
  void set_waker(std::function<void()> waker) { m_waker = std::move(waker); }
  // The window that flushes the queue when it gets message 874 (a window
  // handle, null for none): the main frame for the main thread.
  void set_window(void* window) noexcept { m_window = window; }
  [[nodiscard]] void* window() const noexcept { return m_window; }
  // Drops pending batches of a target that goes away.
  void forget_target(const User_assistance_interface* target);

  [[nodiscard]] std::vector<const Update_content_commands*> pending() const;

private:
  std::unique_ptr<Update_content_commands> unlink_for_target(const User_assistance_interface* target) noexcept;

  mutable Spin_lock_word m_lock{spin_lock_free};
  std::unique_ptr<Update_content_commands> m_first;
  std::uint64_t m_posts = 0;
  std::function<void()> m_waker;
  void* m_window = nullptr;
};

// The calling thread's queue, made on first use.
[[nodiscard]] Thread_update_queue& thread_update_queue();

// The codes of a batch's commands, oldest first.
[[nodiscard]] std::vector<std::uint32_t> update_command_codes(const Update_content_commands& batch);

// Queues one bare command on the calling thread's queue and wakes its window.
void post_update_command(User_assistance_interface* target, std::uint32_t code);
