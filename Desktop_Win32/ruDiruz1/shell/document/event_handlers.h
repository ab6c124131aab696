#pragma once
// Timed Basic event handlers: code a project registers to run every so many
// seconds, a number of times or without end, in the document's context or on
// a store item, from the document's idle step. Registering a name again
// replaces the handler of that name.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_value.h"

class CEventHandlerInfo {
public:
  CEventHandlerInfo();

  void SetCode(std::string name, std::string code);
  void SetItemCode(std::string name, std::string code, kernel::Item_id item);
  // `start` set: the handler waits until now (its registration) has passed.
  void SetTiming(std::int32_t remaining, std::int32_t period, bool option, bool start, bool run_while_busy);

  std::string name;
  std::string code;
  bool run_while_busy = false;
  kernel::Item_id item;
  bool has_start = false;
  std::int64_t start_time = 0;
  std::int32_t remaining = 0;  // runs left; negative: without end
  std::int32_t period = 0;     // seconds
  bool option = false;
  bool without_item = true;
  std::int64_t last_run = 0;
  std::uint32_t serial = 0;
};

// What the store asks of its document and the main window.
class iEvent_handler_host {
public:
  virtual ~iEvent_handler_host() = default;
  [[nodiscard]] virtual std::int64_t now_seconds() const = 0;
  [[nodiscard]] virtual bool eval_stack_empty() const = 0;
  // Runs the code in the document's context; the result is dropped.
  virtual void run_document_code(const std::string& code) = 0;
  // Runs the code on the item; false when the item is gone.
  virtual bool run_item_code(kernel::Item_id item, const std::string& code) = 0;
  [[nodiscard]] virtual bool main_window_exists() const = 0;
  // Starts the main window's one-second wake-up timer.
  virtual void start_wake_timer(int period_ms) = 0;
};

class CEventHandlerStore {
public:
  explicit CEventHandlerStore(iEvent_handler_host& host) : m_host(&host) {}

  void Register(const CEventHandlerInfo& info);
  // Removes every handler of the name; answers the handlers left in the second list.
  int RemoveByName(const std::string& name);
  void OnIdle();
  [[nodiscard]] bool IsEmpty() const noexcept { return m_first.empty() && m_second.empty(); }
  void EnsureTimer();

  [[nodiscard]] const std::vector<CEventHandlerInfo>& FirstList() const noexcept { return m_first; }
  [[nodiscard]] const std::vector<CEventHandlerInfo>& second_list() const noexcept { return m_second; }

private:
  // Runs the handler at the index; true when it was removed.
  bool Fire(std::size_t index, std::vector<CEventHandlerInfo>& list);
  void walk(std::vector<CEventHandlerInfo>& list);

  iEvent_handler_host* m_host;
  bool m_bBusy = false;
  std::vector<CEventHandlerInfo> m_first;   // only while no Basic runs
  std::vector<CEventHandlerInfo> m_second;  // also while Basic runs
};

// The next serial and whether the wake-up timer was started (once per process).
extern std::uint32_t g_nEventHandlerSerial;
extern bool g_bEventTimerStarted;
