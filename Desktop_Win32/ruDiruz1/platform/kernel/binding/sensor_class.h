// Sensor classes: every data-bound class registers once, at start-up, the
// sensors its objects carry, each as an entry {sensor id, class number,
// registration flags, handler}. Objects bind to their class and attach Basic
// expressions to its sensors.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class CFitClient;

// Called by the sensor controller with (sensor index, sensor id, change mask, data).
using Sensor_handler = void (*)(CFitClient& client, std::int32_t index, std::int32_t id, std::uint32_t change_mask,
                                std::int32_t data);

// A handler made from a member function of four arguments of a client class;
// it does nothing for an object of another class.
template <class T, void (T::*F)(std::int32_t, std::int32_t, std::uint32_t, std::int32_t)>
void sensor_member_handler(CFitClient& client, std::int32_t index, std::int32_t id, std::uint32_t mask,
                           std::int32_t data) {
  if (auto* object = dynamic_cast<T*>(&client)) (object->*F)(index, id, mask, data);
}

// The number of one sensor; its index in the class is known once registered.
struct iSensor_id {
  explicit iSensor_id(std::int32_t number) noexcept : id(number) {}
  std::int32_t id;
  std::int32_t index = -1;
};

struct Sensor_entry {
  std::int32_t id = 0;
  std::int32_t class_number = 0;
  std::uint32_t flags = 0;
  Sensor_handler handler = nullptr;
};

class iSensor_class {
public:
  static constexpr std::uint32_t no_id_map = 0x8;  // ids are not entered in the id map

  // `count` is the number of sensors the class will register, `base` the first
  // number of its own sensors' indexes after the parent's.
  iSensor_class(std::string name, const iSensor_class* parent, std::uint32_t flags, std::int32_t count,
                std::int32_t base = 0);
  iSensor_class(const iSensor_class&) = delete;
  iSensor_class& operator=(const iSensor_class&) = delete;

  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  [[nodiscard]] const iSensor_class* parent() const noexcept { return m_parent; }
  [[nodiscard]] std::int32_t class_number() const noexcept { return m_number; }
  [[nodiscard]] std::uint32_t flags() const noexcept { return m_flags; }

  // Writes the entry at the next free index and answers the index (-1 when the
  // class is full or the id is registered already).
  std::int32_t register_sensor(iSensor_id& id, std::uint32_t flags, Sensor_handler handler);

  // Sensors of the parent first, then the class's own.
  [[nodiscard]] std::int32_t sensor_count() const noexcept;
  [[nodiscard]] const Sensor_entry* entry(std::int32_t index) const noexcept;
  // The index of a sensor id, -1 when none.
  [[nodiscard]] std::int32_t index_of(std::int32_t id) const noexcept;

private:
  std::string m_name;
  const iSensor_class* m_parent;
  std::uint32_t m_flags;
  std::int32_t m_capacity;
  std::int32_t m_base;
  std::int32_t m_number;
  std::vector<Sensor_entry> m_entries;
  std::unordered_map<std::int32_t, std::int32_t> m_ids;  // id -> index
};
