#pragma once
// The application's store server: one server with a main store thread, bound
// with the sensor controller to the archive's current store. A store the
// archive replaces must be released first: the server and the evaluator hold it.
//
// Edit > Undo and Edit > Redo (always enabled; they undo and redo on the store thread the user's
// edits are recorded in, `Store_service::edit_thread`, the same thread the main frame's Ctrl+Z,
// Ctrl+Y and Ctrl+Shift+Z use); File > Create New Data/Developer Database (the engine chosen, its
// library loaded beside the program and attached; nothing more, the kernel having no database
// library interface).

#include <memory>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/collection_sensor_manager.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/store_archive.h"
#include "platform/kernel/transactions/store_server.h"

class Store_service {
public:
  explicit Store_service(Viz_sensor_controller& controller = viz_sensor_controller) : m_controller(controller) {}
  ~Store_service();
  Store_service(const Store_service&) = delete;
  Store_service& operator=(const Store_service&) = delete;

  // From here on the service binds to stores; the main thread comes separately.
  void start() noexcept { m_started = true; }
  void start_main_thread();
  [[nodiscard]] bool started() const noexcept { return m_started; }

  // Attaches the server and the controller to the store; nothing when already bound to it.
  void bind(kernel::qStore& store);
  // Detaches from the store while it still lives.
  void release();
  [[nodiscard]] kernel::qStore* bound_store() const noexcept { return m_bound; }

  [[nodiscard]] kernel::Store_server& server() noexcept { return m_server; }
  [[nodiscard]] qThread* main_thread() const noexcept { return m_server.main_thread(); }
  // The store thread the user's edits are recorded in: the calling thread's, else the main one.
  [[nodiscard]] qThread* edit_thread() const noexcept;
  [[nodiscard]] Viz_sensor_controller& controller() noexcept { return m_controller; }
  // Re-evaluates queued sensors; 0 when not bound.
  std::size_t on_idle();

private:
  Viz_sensor_controller& m_controller;
  kernel::Store_server m_server;
  std::unique_ptr<Basic_sensor_evaluator> m_evaluator;
  // The document's collection sensor manager, made when a store is bound.
  std::unique_ptr<CCollectionSensorManager> m_collections;
  void CreateCollectionSensorManager();
  void DeleteCollectionSensorManager();
  kernel::qStore* m_bound = nullptr;
  bool m_started = false;
};

// Releases the service before the archive replaces its store and binds it to
// the archive's store (the new one, or the old one on failure) afterwards.
class Store_replacement {
public:
  Store_replacement(Store_service& service, kernel::Store_archive& archive) : m_service(service), m_archive(archive) {
    m_service.release();
  }
  ~Store_replacement() {
    if (m_service.started()) m_service.bind(m_archive.store());
  }
  Store_replacement(const Store_replacement&) = delete;
  Store_replacement& operator=(const Store_replacement&) = delete;

private:
  Store_service& m_service;
  kernel::Store_archive& m_archive;
};
