// Sensors: Basic expressions attached to a data-bound client. Each evaluation
// records the store items and properties it read; a change to any of them
// invalidates exactly the sensors that read it, and at the next idle pass the
// sensor controller re-evaluates those and calls each one's handler once with
// a mask of what changed.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/zoZE010/variant.h"

class CFitClient;
class CCollectionSensorManager;

namespace kernel {
class Store_server;
}

// Bits of the change mask handed to sensor handlers.
namespace sensor_change {
inline constexpr std::uint32_t value = 0x1;     // the value differs from the last one reported
inline constexpr std::uint32_t invalid = 0x2;   // the expression failed; the value is empty
inline constexpr std::uint32_t valid = 0x4;     // it evaluates again after failing
inline constexpr std::uint32_t touched = 0x10;  // data it read changed, the value did not (inform on idle)
}  // namespace sensor_change

// What the store read of a sensor depends on.
struct Sensor_dependency {
  // name_table: a lookup by name that found nothing waits for items to come or be renamed.
  enum Kind : std::uint8_t { property = 0, name = 1, type_instances = 2, name_table = 3 };
  Kind kind = property;
  kernel::Item_id item;  // type_instances: number is the type id
  std::uint32_t property_index = 0;
  friend bool operator==(const Sensor_dependency&, const Sensor_dependency&) = default;
  friend auto operator<=>(const Sensor_dependency&, const Sensor_dependency&) = default;
};

struct Sensor_dependency_hash {
  std::size_t operator()(const Sensor_dependency& d) const noexcept {
    std::uint64_t h = (std::uint64_t{d.item.origin} << 40) ^ (std::uint64_t{d.item.number} << 8) ^ d.kind;
    h ^= std::uint64_t{d.property_index} * 0x9E3779B97F4A7C15ull;
    return std::hash<std::uint64_t>{}(h);
  }
};

// Reads an evaluator makes that the store's read observer does not see (item
// names, a type's instances) are noted here; they count for the evaluation
// running on the calling thread, if any.
struct Sensor_read_scope {
  static void note(const Sensor_dependency& dependency);
  static void note_name(const kernel::qItem& item) { note({Sensor_dependency::name, item.GetId(), 0}); }
  static void note_type_instances(const kernel::qType& type) {
    note({Sensor_dependency::type_instances, {0, static_cast<std::uint32_t>(type.GetId())}, 0});
  }
  static void note_missing_name() { note({Sensor_dependency::name_table, {}, 0}); }
  [[nodiscard]] static bool active() noexcept;
};

// What an evaluator is given.
struct Sensor_evaluation {
  CFitClient* client = nullptr;
  std::string_view expression;
  kernel::qItem* data_item = nullptr;   // the client's current data object ("self")
  const variant* user_input = nullptr;  // statements: the value of UserInput
  // The evaluator's handle of the expression's compiled code, kept with the
  // sensor between evaluations (0 at first); null when nothing keeps it.
  std::uint64_t* compiled = nullptr;
};

// Evaluates Basic for the binding: the Basic interpreter behind it in the
// program, scripted evaluators in tests.
class iSensor_evaluator {
public:
  virtual ~iSensor_evaluator() = default;
  // false: the expression failed and `error` says why.
  virtual bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) = 0;
  // Runs statements (a target expression's write-back).
  virtual bool run(const Sensor_evaluation& what, std::string& error) = 0;
  // The collection property of a store item the expression gives, named by
  // its owner and member; false when it gives none (the base knows none).
  virtual bool evaluate_collection_property(const Sensor_evaluation& what, kernel::qItem*& owner,
                                            std::string& member, std::string& error) {
    return false;
  }
};

class Viz_sensor_controller;
struct Dependency_bucket;

class iSensor {
public:
  iSensor(CFitClient& client, std::int32_t index) : m_client(&client), m_index(index) {}
  iSensor(const iSensor&) = delete;
  iSensor& operator=(const iSensor&) = delete;

  [[nodiscard]] CFitClient& client() const noexcept { return *m_client; }
  [[nodiscard]] std::int32_t index() const noexcept { return m_index; }
  [[nodiscard]] const std::string& expression() const noexcept { return m_expression; }
  [[nodiscard]] bool is_valid() const noexcept { return m_valid; }
  [[nodiscard]] bool has_error() const noexcept { return m_failed; }
  [[nodiscard]] const std::string& error() const noexcept { return m_error; }
  [[nodiscard]] const variant& value() const noexcept { return m_value; }
  [[nodiscard]] bool inform_on_idle() const noexcept { return m_inform_on_idle; }
  [[nodiscard]] std::size_t dependency_count() const noexcept { return m_deps.size(); }
  [[nodiscard]] std::uint32_t evaluation_count() const noexcept { return m_evaluations; }

private:
  friend class Viz_sensor_controller;
  CFitClient* m_client;
  std::int32_t m_index;
  std::string m_expression;
  variant m_value;
  variant m_reported;  // the value last reported to the handler (the baseline)
  bool m_has_baseline = false;
  bool m_reported_failed = false;
  bool m_valid = false;
  bool m_failed = false;
  bool m_queued = false;
  bool m_touched = false;  // invalidated by data since the last report
  bool m_inform_on_idle = false;
  std::string m_error;
  std::uint64_t m_sequence = 0;  // bumped by every invalidation
  std::uint64_t m_compiled = 0;  // the evaluator's handle of the expression's code
  std::uint32_t m_evaluations = 0;
  std::vector<std::pair<Dependency_bucket*, std::uint32_t>> m_deps;  // bucket and place in it
};

// The sensors of one client, by index, and the data object they are evaluated on.
class iSensors_container {
public:
  iSensors_container() = default;
  iSensors_container(const iSensors_container&) = delete;
  iSensors_container& operator=(const iSensors_container&) = delete;

  [[nodiscard]] iSensor* get(std::int32_t index) const noexcept {
    return index >= 0 && static_cast<std::size_t>(index) < m_sensors.size()
               ? m_sensors[static_cast<std::size_t>(index)].get()
               : nullptr;
  }
  [[nodiscard]] std::size_t size() const noexcept { return m_sensors.size(); }
  [[nodiscard]] kernel::qItem* current_data_object() const noexcept { return m_data.get(); }
  void set_current_data_object(kernel::qItem* item) { m_data = kernel::qItem_ptr(item); }

private:
  friend class Viz_sensor_controller;
  friend class ::CFitClient;
  std::vector<std::unique_ptr<iSensor>> m_sensors;
  kernel::qItem_ptr m_data;
};

struct Dependency_bucket {
  Sensor_dependency key;
  std::vector<std::pair<iSensor*, std::uint32_t>> sensors;  // sensor and place in its list
};

class Viz_sensor_controller : private kernel::iStore_change_listener, private kernel::iStore_read_observer {
public:
  Viz_sensor_controller() = default;
  Viz_sensor_controller(const Viz_sensor_controller&) = delete;
  Viz_sensor_controller& operator=(const Viz_sensor_controller&) = delete;
  ~Viz_sensor_controller();

  // Listens to the server's change path and the store's reads; evaluations
  // hold the server's data lock shared. Null detaches.
  void attach(kernel::Store_server* server);
  [[nodiscard]] kernel::Store_server* server() const noexcept { return m_server; }
  void set_evaluator(iSensor_evaluator* evaluator) noexcept { m_evaluator = evaluator; }
  [[nodiscard]] iSensor_evaluator* evaluator() const noexcept { return m_evaluator; }

  // Sets a sensor's expression: the sensor is invalid until evaluated; its
  // first value is the baseline later changes are reported against.
  void set_expression(CFitClient& client, std::int32_t index, std::string expression, bool evaluate_now);
  void set_inform_on_idle(CFitClient& client, std::int32_t index, bool on);
  // The value, evaluated first when invalid (no handler is called for it).
  [[nodiscard]] variant get_value(CFitClient& client, std::int32_t index);
  // Invalidates and queues the sensor for the next idle pass.
  void invalidate(CFitClient& client, std::int32_t index);
  void invalidate_all(CFitClient& client);

  // Re-evaluates the sensors queued before the call and calls each one's
  // handler once when its mask is not empty; answers the number of calls.
  std::size_t on_idle();
  // The same for the sensors of one client or of the clients of one group.
  std::size_t process_client(const CFitClient& client);
  std::size_t process_group(const void* group);

  [[nodiscard]] std::size_t queued_count() const;
  [[nodiscard]] std::size_t dependency_key_count() const;
  // The sensors whose evaluation read the dependency.
  [[nodiscard]] std::size_t dependents_of(const Sensor_dependency& dependency) const;

  // Clients whose data object left the store or came back and that have not
  // been told yet.
  [[nodiscard]] std::size_t data_object_notice_count() const;

  // A client goes away: its sensors leave the index and the queue.
  void forget_client(CFitClient& client);
  // The client stops following its data (its page is away): every sensor
  // leaves the index and the queue and is invalid, keeping its expression;
  // the client's data object is no longer watched. The next read evaluates
  // a sensor again and binds it anew; that value is its new baseline.
  void run_forget_me_for_every_sensor(CFitClient& client);

  // The document's collection sensor manager (null: none): told when the
  // first sensor reads a collection and when the last stops, and of every
  // change of a watched collection's elements.
  void set_collection_sensor_manager(CCollectionSensorManager* manager);
  [[nodiscard]] CCollectionSensorManager* collection_sensor_manager() const noexcept { return m_collections; }
  // The sensors that read the item's property evaluate again at the next pass.
  void inform_sensors(const kernel::qItem& owner, std::size_t property);
  // A property of an item type changed: the manager informs the sensors of
  // the watched collections it concerns.
  void type_property_changed(const kernel::qType& type, std::size_t property);

  // Called, on the thread that queued it, when a sensor is queued while none
  // was: the user-interface thread is woken to run on_idle. It must not call
  // back into the controller. Empty: nobody is woken.
  void set_wake(std::function<void()> wake);

private:
  iSensor& sensor_of(CFitClient& client, std::int32_t index);
  void evaluate(iSensor& sensor);
  void drop_dependencies(iSensor& sensor);
  void release_locked(CFitClient& client);
  void invalidate_locked(iSensor& sensor);
  void invalidate_key(const Sensor_dependency& key);
  void invalidate_item(const kernel::qItem& item, bool with_name);
  template <class Client_match>
  std::size_t process(Client_match match);
  void note_data_object(CFitClient& client, kernel::qItem* item);
  struct Data_binding;
  void bind_data_object(const CFitClient* client, Data_binding& binding);
  void unbind_data_object(Data_binding& binding);
  void notice_data_object(const kernel::qItem& item, bool back);
  template <class Client_match>
  void tell_data_object_changes(Client_match client_match);

  void on_item_created(kernel::qItem& item) override;
  void on_item_deleted(kernel::qItem& item) override;
  void on_item_renamed(kernel::qItem& item, const std::string& old_name) override;
  void on_property_changed(kernel::qItem& item, std::size_t property, const kernel::Property_value& old_value,
                           const kernel::Property_value& new_value) override;
  void on_collection_changed(kernel::qCollection& collection, const kernel::Collection_change& change) override;
  void on_property_read(const kernel::qItem& item, std::size_t property) override;

  kernel::Store_server* m_server = nullptr;
  iSensor_evaluator* m_evaluator = nullptr;
  CCollectionSensorManager* m_collections = nullptr;
  // Readings of each collection sensors depend on (by its owner's property).
  std::unordered_map<kernel::qCollection*, std::size_t> m_collection_readers;
  void count_collection_reading(const Sensor_dependency& dependency, bool added);
  mutable std::mutex m_mutex;  // the index, the queue and every sensor's state words
  std::unordered_map<Sensor_dependency, Dependency_bucket, Sensor_dependency_hash> m_index;
  std::deque<iSensor*> m_queue;
  std::vector<std::vector<iSensor*>*> m_batches;  // sensors being processed now
  std::function<void()> m_wake;
  // The data object each client's last evaluation ran on; lost while it is
  // deleted, told when the client heard that it went.
  struct Data_binding {
    kernel::qItem_ptr item;
    bool lost = false;
    bool told_lost = false;
    std::size_t place = 0;  // in the item's list of bound clients
  };
  std::unordered_map<const CFitClient*, Data_binding> m_bindings;
  // The clients bound to each data object.
  std::unordered_map<const kernel::qItem*, std::vector<const CFitClient*>> m_bound_clients;
  std::deque<CFitClient*> m_data_notices;  // clients to tell, in order
  std::unordered_set<const CFitClient*> m_noticed;  // the clients in m_data_notices
};

// The process's sensor controller.
extern Viz_sensor_controller viz_sensor_controller;
