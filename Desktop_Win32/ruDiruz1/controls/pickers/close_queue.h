#pragma once
// Drop-down dialogs waiting to be closed: each ends at an idle pass once its
// Basic interpreter has nothing on its evaluation stack.

#include <cstddef>
#include <vector>

class iClose_queue_dialog {
public:
  virtual ~iClose_queue_dialog() = default;
  [[nodiscard]] virtual bool window_exists() const = 0;
  [[nodiscard]] virtual bool eval_stack_empty() const = 0;
  virtual void end_dialog() = 0;
};

class CCloseQueue {
public:
  // The program's one queue: stored in g_pCloseQueue.
  CCloseQueue();
  CCloseQueue(const CCloseQueue&) = delete;
  CCloseQueue& operator=(const CCloseQueue&) = delete;
  virtual ~CCloseQueue();

  void Add(iClose_queue_dialog* dialog);
  // Drops a dialog that goes by itself.
  void Remove(const iClose_queue_dialog* dialog);
  // Ends the dialogs that may end, drops those whose window is gone, keeps
  // the others; dialogs queued meanwhile follow the kept ones.
  void Flush();
  [[nodiscard]] std::size_t GetCount() const { return m_entries.size(); }

private:
  std::vector<iClose_queue_dialog*> m_entries;
  bool m_flushing = false;
};

extern CCloseQueue* g_pCloseQueue;
void delete_close_queue();
