/*
 * Ties one store server and the sensor controller to one store at a time. Binding releases the
 * store held before, attaches the server, then gives the controller its evaluator and the server.
 * Releasing runs roughly in reverse and has to happen while the store still lives. The controller
 * is held by reference and can be attached to another server, so release and the idle step act on
 * it only while it still points at this one.
 */
#include "shell/document/store_service.h"

#include "dialogs/dp_sensor_manager.h"
#include "platform/kernel/threads/q_thread.h"

#include <string>

Store_service::~Store_service() { release(); }

void Store_service::start_main_thread() {
  if (m_server.main_thread()) return;
  // Named by the integer 0, of kind 2, with no parent; the calling thread works in it.
  qThread* thread = m_server.allocate_qthread(std::to_string(0), 2, nullptr);
  if (thread && thread->store_state) thread->store_state->tag = 0;
  m_server.set_main_thread(thread);
  kernel::system_main_thread = thread;
  kernel::set_current_calling_thread(thread);
}

// The main thread stands in when the calling thread is missing or has no store state to record
// edits in.
qThread* Store_service::edit_thread() const noexcept {
  qThread* thread = kernel::current_calling_thread();
  if (!thread || !thread->store_state) thread = m_server.main_thread();
  return thread;
}

void Store_service::bind(kernel::qStore& store) {
  if (m_bound == &store) return;
  release();
  m_server.attach(&store);
  m_evaluator = std::make_unique<Basic_sensor_evaluator>(store);
  m_controller.set_evaluator(m_evaluator.get());
  m_controller.attach(&m_server);
  CreateCollectionSensorManager();
  m_bound = &store;
}

void Store_service::CreateCollectionSensorManager() {
  m_collections = std::make_unique<CDPSensorManager>(m_controller);
  m_controller.set_collection_sensor_manager(m_collections.get());
}

void Store_service::DeleteCollectionSensorManager() {
  // Cleared before the manager is destroyed, and only if the controller still holds this one.
  if (m_controller.collection_sensor_manager() == m_collections.get()) m_controller.set_collection_sensor_manager(nullptr);
  m_collections.reset();
}

void Store_service::release() {
  if (!m_bound) return;
  DeleteCollectionSensorManager();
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
