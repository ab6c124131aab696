#pragma once
// Drop-down dialogs waiting to be closed: each ends at an idle pass once its
// Basic interpreter has nothing on its evaluation stack, as confirmed or
// cancelled. And the stack of the drop-downs open, the topmost last.

#include <cstddef>
#include <vector>

class iClose_queue_dialog {
public:
  virtual ~iClose_queue_dialog() = default;
  [[nodiscard]] virtual bool window_exists() const = 0;
  [[nodiscard]] virtual bool eval_stack_empty() const = 0;
  virtual void end_dialog(bool accept) = 0;
};

class CCloseQueue {
public:
  // The program's one queue: stored in the_close_queue.
  CCloseQueue();
  CCloseQueue(const CCloseQueue&) = delete;
  CCloseQueue& operator=(const CCloseQueue&) = delete;
  virtual ~CCloseQueue();

  // Queues a dialog once: false when it is queued already.
  bool Add(iClose_queue_dialog* dialog, bool accept = false);
  [[nodiscard]] bool IsQueued(const iClose_queue_dialog* dialog) const;
  // Drops a dialog that goes by itself.
  void Remove(const iClose_queue_dialog* dialog);
  // Ends the dialogs that may end, drops those whose window is gone, keeps
  // the others; dialogs queued meanwhile follow the kept ones.
  void Flush();
  [[nodiscard]] std::size_t GetCount() const { return m_entries.size(); }

private:
  struct Entry {
    iClose_queue_dialog* dialog;
    bool accept;
  };
  std::vector<Entry> m_entries;
  bool m_flushing = false;
};

// The drop-downs open from one another; the mouse hook follows the top.
class Drop_down_stack {
public:
  void push(const void* dialog);
  // Takes a dialog off wherever it is (one beneath the top too, so no
  // closed dialog stays on the stack); answers the top afterwards.
  const void* unlink(const void* dialog);
  [[nodiscard]] const void* top() const noexcept { return m_open.empty() ? nullptr : m_open.back(); }
  [[nodiscard]] bool contains(const void* dialog) const;
  [[nodiscard]] std::size_t size() const noexcept { return m_open.size(); }

private:
  std::vector<const void*> m_open;
};

extern CCloseQueue* the_close_queue;
// Makes the program's queue, in place of one made before; delete_close_queue ends it.
CCloseQueue& create_close_queue();
void delete_close_queue();
