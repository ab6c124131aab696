// The observer of a page redirection: on a server, a condition telling whether
// the pages of a further item show, and the expression that gives that item.
#pragma once

#include <cstdint>
#include <string>

#include "platform/kernel/binding/fit_client.h"
#include "platform/zoZE010/counted_ptr.h"

class CPagesSet;

class CUIVisibilityObserver {
public:
  // The sensor class and the tab control are the platform's; the pages of an
  // explorer pass none. `condition` empty: always visible.
  CUIVisibilityObserver(const iSensor_class* sensor_class, void* tab_control, CFitServer* server,
                        std::string condition, std::string server_expression, h_target* source);
  CUIVisibilityObserver(const CUIVisibilityObserver&) = delete;
  CUIVisibilityObserver& operator=(const CUIVisibilityObserver&) = delete;

  // The condition's value on the server; false when it fails to evaluate.
  [[nodiscard]] bool IsVisible();
  // The server the expression names: the document's port on the item or
  // collection it gives, else the item of the store itself; null when it
  // fails or gives nothing. Held until the next evaluation.
  [[nodiscard]] h_target* GetEvaluatedServer();
  [[nodiscard]] const std::string& condition() const noexcept { return m_condition; }
  [[nodiscard]] const std::string& server_expression() const noexcept { return m_server_expression; }
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  [[nodiscard]] h_target* source() const noexcept { return m_source; }

  void SetPagesSet(const CPagesSet* set) noexcept { m_set = set; }
  [[nodiscard]] const CPagesSet* GetPagesSet() const noexcept { return m_set; }

private:
  counted_ptr<CFitServer> m_server;
  std::string m_condition;
  std::string m_server_expression;
  h_target* m_source;
  const CPagesSet* m_set = nullptr;
  std::string m_error;
  counted_ptr<h_target> m_evaluated;
};
