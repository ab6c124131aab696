// The templates of a store: named sets of sensor expressions, kept as
// "sysTemplate" items of the store and its repositories, that data-bound
// objects take by the template's name or by their template key.
//
// Sensor classes, sensors and their dependency index, `viz_sensor_controller`, the store's
// templates container (`CTemplatesContainer`: "sysTemplate" items, found by name or by their key,
// whose "number=expression" lines set a client's sensor expressions; an entity draw object takes
// the template of its template key when its item is set; `qEngine_resources::get_templates` hands
// out the container of the store the main store thread works in), `CFitClient`/`CFitServer` (a main
// link and data servers, also one per link kind for a client that takes kinds; a client whose data
// object is deleted hears `OnSensorInvalid`, and `OnSensorValid` when it comes back, at the
// controller's next pass; a client that stops following its data, `run_forget_me_for_every_sensor`,
// has its sensors leave the index and the queue, invalid, until read again), timer manager, the
// Basic evaluator of sensors, the Basic object "UserSelection" (`User_selection_object`: the focus
// activator's selection, `forAll`).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CFitClient;

namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

// One line of a template's sensors: "number=expression".
struct Template_sensor {
  std::int32_t id = 0;
  std::string expression;
  friend bool operator==(const Template_sensor&, const Template_sensor&) = default;
};

// Reads a template's sensor lines; empty lines are skipped. False at the
// first bad line (no number, no '=', a number out of range), with its
// number and the reason in `error`; `out` is then left empty.
bool parse_template_sensors(std::string_view text, std::vector<Template_sensor>& out, std::string* error = nullptr);

class CTemplatesContainer {
public:
  explicit CTemplatesContainer(const kernel::qStore& store) noexcept : m_store(store) {}

  // The template item of a name, or of a key (0 names none); null when none.
  [[nodiscard]] kernel::qItem* find(std::string_view name) const;
  [[nodiscard]] kernel::qItem* find(std::uint32_t key) const;
  [[nodiscard]] std::uint32_t TemplateNameToId(std::string_view name) const;

  // Gives the client the template's sensor expressions, for the sensors its
  // class has. Answers the number set: 0 without the template, -1 when the
  // template's lines are bad (nothing is set; last_error says why).
  int SetSensorsExpression(std::string_view name, CFitClient& client);
  int SetSensorsExpression(std::uint32_t key, CFitClient& client);
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }
  [[nodiscard]] const kernel::qStore& store() const noexcept { return m_store; }

private:
  int set_sensors(const kernel::qItem* item, CFitClient& client);
  const kernel::qStore& m_store;
  std::string m_error;
};

// The kernel's shared resources.
class qEngine_resources {
public:
  // The templates container of the store the main store thread works in, the
  // store whose items the draw objects show; null while it works in none. It
  // stays valid until that thread works in another store.
  [[nodiscard]] static CTemplatesContainer* get_templates();
};
