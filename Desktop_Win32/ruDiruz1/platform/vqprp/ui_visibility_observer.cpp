/*
 * Evaluates a redirection's two expressions on its server: the condition for visibility and the
 * expression for the target. Failures are turned into false or null with the text kept in m_error,
 * which a later success does not clear.
 */
#include "platform/vqprp/ui_visibility_observer.h"

#include "platform/zoZE010/variant.h"

CUIVisibilityObserver::CUIVisibilityObserver(const iSensor_class*, void*, CFitServer* server, std::string condition,
                                             std::string server_expression, h_target* source)
    : m_server(server),
      m_condition(std::move(condition)),
      m_server_expression(std::move(server_expression)),
      m_source(source) {}

bool CUIVisibilityObserver::IsVisible() {
  // Tested before the server, so a condition of only spaces and tabs is visible even without one.
  if (m_condition.find_first_not_of(" \t") == std::string::npos) return true;
  if (!m_server) return false;
  variant value;
  if (!m_server->Evaluate(value, m_condition)) {
    m_error = m_server->last_error();
    return false;
  }
  // A value that evaluates may still fail to convert; the exception stops here and counts as not
  // visible.
  try {
    return value.to_bool();
  } catch (const std::exception& e) {
    m_error = e.what();
    return false;
  }
}

h_target* CUIVisibilityObserver::GetEvaluatedServer() {
  m_evaluated.release();
  if (!m_server || m_server_expression.empty()) return nullptr;
  // the document's port on what the expression gives, else the item itself
  if (counted_ptr<CFitServer> port = m_server->EvaluateServer(m_server_expression)) {
    // The member keeps the port once the local pointer goes out of scope; the caller gets a
    // borrowed pointer.
    m_evaluated = port.get();
    return m_evaluated.get();
  }
  variant value;
  if (!m_server->Evaluate(value, m_server_expression)) {
    m_error = m_server->last_error();
    return nullptr;
  }
  m_evaluated = value.GetItem();
  return m_evaluated.get();
}
