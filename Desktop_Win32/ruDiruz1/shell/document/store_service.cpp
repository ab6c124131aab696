#include "shell/document/store_service.h"

Store_service::~Store_service() { release(); }

void Store_service::start_main_thread() {
  if (!m_server.main_thread()) m_server.set_main_thread(m_server.allocate_qthread("main", 0, nullptr));
}

void Store_service::bind(kernel::qStore& store) {
  if (m_bound == &store) return;
  release();
  m_server.attach(&store);
  m_evaluator = std::make_unique<Basic_sensor_evaluator>(store);
  m_controller.set_evaluator(m_evaluator.get());
  m_controller.attach(&m_server);
  m_bound = &store;
}

void Store_service::release() {
  if (!m_bound) return;
  if (m_controller.server() == &m_server) {
    m_controller.attach(nullptr);
    if (m_controller.evaluator() == m_evaluator.get()) m_controller.set_evaluator(nullptr);
  }
  m_evaluator.reset();
  m_server.attach(nullptr);
  m_bound = nullptr;
}

std::size_t Store_service::on_idle() {
  if (!m_bound || m_controller.server() != &m_server) return 0;
  return m_controller.on_idle();
}
