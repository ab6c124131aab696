// The data-binding face of every data-bound object: a client whose sensors
// the kernel evaluates (CFitClient), linked to servers that supply its data
// object and answer its requests (CFitServer).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/binding/sensor_class.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/zoZE010/counted_ptr.h"
#include "platform/zoZE010/h_target.h"
#include "platform/zoZE010/variant.h"

class iStore_document;
class CFitServer;

struct CFitStamp {
  std::uint32_t stamp = 0;
};

class CFitDataInfo {
public:
  [[nodiscard]] bool IsEnabled() const noexcept { return m_enabled; }
  [[nodiscard]] bool IsReadOnly() const noexcept { return m_read_only; }
  void SetEnabled(bool on) noexcept { m_enabled = on; }
  void SetReadOnly(bool on) noexcept { m_read_only = on; }

private:
  bool m_enabled = true;
  bool m_read_only = false;
};

// An answer of GetLongData: a number, a server or an item (never a number taken for a pointer).
struct Fit_long_data {
  std::int64_t number = 0;
  CFitServer* server = nullptr;
  kernel::qItem* item = nullptr;
};

// A request routed to the servers of a client by code.
struct Fit_call {
  std::uint32_t code = 0;
  std::int64_t a = 0, b = 0;
  kernel::qItem* item = nullptr;
  kernel::qItem* item2 = nullptr;
  CFitClient* caller = nullptr;
  std::string_view name{};  // a name the request looks for (a page's)
  void* menu = nullptr;      // the pop-up a menu request (call_build_menu) appends to
  std::int64_t result = 0;
};

// The request for a context menu's entries, appended to `menu` by the servers
// that answer it (channel 1 of fit_code::call_build_menu).
[[nodiscard]] inline Fit_call menu_entries_call(void* menu, CFitClient* caller = nullptr) noexcept {
  Fit_call call;
  call.code = fit_code::call_build_menu;
  call.a = 1;
  call.menu = menu;
  call.caller = caller;
  return call;
}

class CFitFace : public h_target {
public:
  CFitFace() = default;
};

class CFitClient : public CFitFace {
public:
  CFitClient();
  ~CFitClient() override;

  // --- sensors ---
  void sensor_set_sensor_class(const iSensor_class* sensor_class) noexcept { m_class = sensor_class; }
  [[nodiscard]] const iSensor_class* GetSensorClass() const noexcept { return m_class; }
  void SetSensorController(Viz_sensor_controller* controller);
  [[nodiscard]] Viz_sensor_controller& sensor_controller() const noexcept { return *m_controller; }
  [[nodiscard]] std::int32_t SensorIdToIdx(std::int32_t id) const noexcept {
    return m_class ? m_class->index_of(id) : -1;
  }

  // false when the class has no such sensor.
  bool SensorSetExpression(std::int32_t id, std::string expression, bool evaluate_now = false,
                           bool inform_on_idle = false);
  bool SensorSetExpression_Idx(std::int32_t index, std::string expression, bool evaluate_now = false,
                               bool inform_on_idle = false);
  [[nodiscard]] std::string SensorGetExpression(std::int32_t id) const;
  [[nodiscard]] variant SensorGetValue(std::int32_t id);
  [[nodiscard]] variant sensor_get_value(std::int32_t index);
  [[nodiscard]] bool SensorIsValid_Idx(std::int32_t index) const;
  void SensorInvalidate_Idx(std::int32_t index);
  void SensorSetOnIdleInform(std::int32_t index, bool on);
  void SensorSetGroup(const void* group) noexcept { m_group = group; }
  [[nodiscard]] const void* SensorGetGroup() const noexcept { return m_group; }
  void SensorSetEvaluator(iSensor_evaluator* evaluator) noexcept { m_evaluator = evaluator; }
  // What TimersKick runs at once instead of at the controller's next pass:
  // the client's sensors queued since the last one.
  static constexpr std::uint32_t kick_sensors = 16;
  // With kick_sensors in `what`, the client's queued sensors are evaluated
  // now and their handlers called; answers the number of calls.
  std::size_t TimersKick(std::uint32_t what);
  [[nodiscard]] iSensor_evaluator* SensorGetEvaluator() const noexcept;
  // Null until the first expression is set.
  [[nodiscard]] iSensors_container* get_sensors_container() const noexcept {
    return m_sensors_used ? m_sensors.get() : nullptr;
  }
  [[nodiscard]] iSensors_container& sensors_container() noexcept { return *m_sensors; }

  // --- document and servers ---
  // The document the client belongs to (null: none, so no context menu and
  // no script hooks).
  void SetDocument(iStore_document* document) noexcept { m_document = document; }
  [[nodiscard]] iStore_document* GetDocument() const noexcept { return m_document; }
  // Links the client to a server; answers the previous one. A kind the client
  // takes data servers of (SetMultiDataServers with kinds) makes the server the
  // data server of that kind, beside the main link; null drops it.
  CFitClient* link(CFitClient* server, int channel, int kind);
  [[nodiscard]] int link_kind() const noexcept { return m_link_kind; }
  void SetDataServer(CFitServer* server);
  // Keeps as the one data server the server linked with this kind (none when
  // nothing is linked with it).
  void SetDataServerOfKind(int kind);
  void SetMultiDataServers(std::vector<CFitServer*> servers);
  // Links of the kinds first_kind to last_kind are data servers from now on, one
  // per kind; a main link of such a kind becomes one.
  void SetMultiDataServers(int first_kind, int last_kind);
  // The data server linked with a kind; null when none.
  [[nodiscard]] CFitClient* GetServerOfKind(int kind) const noexcept;
  // 0: the linked server; 1 and on: the data servers in order.
  [[nodiscard]] CFitClient* GetServer(int n) const noexcept;
  // The client's own data object, or its servers'.
  void SetDataItem(kernel::qItem* item);
  [[nodiscard]] virtual kernel::qItem* GetDocItem() const;
  // Where the client's data comes from: 0 nowhere; 1 one data object, held
  // by `server`; 2 several (a selection), the data servers of `server`.
  virtual int get_data_server(CFitClient*& server);
  [[nodiscard]] std::size_t data_server_count() const noexcept { return m_data_servers.size(); }

  // The data object the client's sensors were evaluated on left the store
  // (flags) or came back (mode); told at the sensor controller's next pass.
  virtual void OnSensorInvalid(int flags) {}
  virtual void OnSensorValid(int mode) {}

  // The server the client is linked to, or one its data comes through,
  // changed (told by link, to the client and to every client that reaches
  // its data through it).
  virtual void on_data_server_changed() {}

  // The item property (fit_code::item_property) is the client's data object.
  virtual bool GetLongData(std::int32_t id, Fit_long_data& out);
  virtual bool CallServer(Fit_call& call);
  virtual bool Get(std::uint32_t what, variant& out);
  virtual bool Set(std::uint32_t what, const variant& value);
  virtual bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp);

  // Evaluates an expression on the client's data object (no dependencies kept).
  virtual bool Evaluate(variant& result, std::string_view expression, std::uint32_t flags = 0);
  // The document's port (its collection sensor manager's) on the item or the
  // collection property an expression gives on the client's data object;
  // null when it fails, gives something else or the document makes none.
  [[nodiscard]] counted_ptr<CFitServer> EvaluateServer(std::string_view expression);
  // Writes user input back through a target expression: the statement runs as
  // it stands when it mentions UserInput, else with " = UserInput" appended;
  // the input is the value of UserInput, never part of the text. The change is
  // committed as one transaction of the calling store thread; when the
  // statement fails part-way, what it changed is taken back and nothing is
  // committed (false, last_error says why).
  bool WriteUserInput(std::string_view target_expression, const variant& input);
  // The same for a statement that runs as it stands (a default action).
  bool RunWithUserInput(std::string_view statement, const variant& input);
  // Runs statements on the data object the same way (UserInput empty, or
  // the given input).
  bool RunStatement(std::string_view statements);
  bool RunStatement(std::string_view statements, const variant& input);
  [[nodiscard]] const std::string& last_error() const noexcept { return m_error; }

  // --- data entries: values a server gives its clients by data index ---
  // The client's own index, which -1 stands for below (0: none).
  void SetDataIndex(std::int32_t index) noexcept { m_data_index = index; }
  [[nodiscard]] std::int32_t GetDataIndex() const noexcept { return m_data_index; }
  // What the linked server says of the entry; false when it has none.
  bool GetDataInfo(std::int32_t index, CFitDataInfo& info);
  // The entry's value from the linked server; false when it cannot be read.
  bool GetStringData(std::string& out, std::int32_t index = -1);
  bool GetNumberData(std::int32_t& out, std::int32_t index = -1);
  // Writes the entry through the linked server; false (last_error) when it
  // could not.
  bool SetData(const variant& value, std::int32_t index = -1);
  // Runs a command on every client linked to this one (a server's refresh).
  void RunLinkedClients(std::uint32_t command, std::int32_t channel = 0, std::int64_t data = 0);
  // The commands the client takes: Run skips a command none of whose bits
  // are in the mask (all by default).
  void SetCommandMask(std::uint32_t mask) noexcept { m_command_mask = mask; }
  [[nodiscard]] std::uint32_t GetCommandMask() const noexcept { return m_command_mask; }
  [[nodiscard]] bool TakesCommand(std::uint32_t command) const noexcept { return (command & m_command_mask) != 0; }

protected:
  // A server's entries; the base has none.
  virtual bool OnDataInfo(std::int32_t index, CFitDataInfo& info) { return false; }
  virtual bool OnGetData(std::int32_t index, variant& out) { return false; }
  virtual bool OnSetData(std::int32_t index, const variant& value, std::string& error) { return false; }
  void set_last_error(std::string error) { m_error = std::move(error); }

  // A server's answers; the base answers nothing.
  virtual bool OnServerCall(Fit_call& call) { return false; }
  virtual bool OnLongData(std::int32_t id, Fit_long_data& out) { return false; }

private:
  friend class CFitServer;
  const iSensor_class* m_class = nullptr;
  Viz_sensor_controller* m_controller;
  std::unique_ptr<iSensors_container> m_sensors;
  bool m_sensors_used = false;
  iSensor_evaluator* m_evaluator = nullptr;
  const void* m_group = nullptr;
  iStore_document* m_document = nullptr;
  CFitClient* m_link = nullptr;
  int m_link_kind = 0;
  int m_link_channel = 0;
  std::vector<CFitServer*> m_data_servers;
  // The link kind of each data server (no_kind when it was set as a server).
  std::vector<int> m_data_kinds;
  int m_multi_first = 0;
  int m_multi_last = -1;  // no kinds
  // Set while the client looks for its data object through its servers.
  mutable bool m_finding_item = false;
  static constexpr int no_kind = -2147483647 - 1;
  [[nodiscard]] bool takes_kind(int kind) const noexcept { return kind >= m_multi_first && kind <= m_multi_last; }
  CFitClient* link_data_kind(CFitClient* server, int kind);
  std::vector<CFitClient*> m_dependents;  // clients that link to this one or take it as a data server
  std::string m_error;
  std::int32_t m_data_index = 0;
  std::uint32_t m_command_mask = 0xFFFFFFFFu;
  [[nodiscard]] std::int32_t entry_index(std::int32_t index) const noexcept { return index == -1 ? m_data_index : index; }
  void add_dependent(CFitClient* client);
  void remove_dependent(CFitClient* client);
  void forget_server(CFitClient* server) noexcept;
  // The clients that reach their data through this one (directly or through
  // others) evaluate their sensors again.
  void invalidate_followers();
  // The followers (as invalidate_followers finds them) and the client itself hear of a new server.
  void tell_data_server_changed();
  bool run_statement(std::string_view statement, const variant* input);
};

class CFitServer : public CFitClient {
public:
  CFitServer(int a = 1, int b = -1, int c = 0, int d = 0, int e = 0) : m_args{a, b, c, d, e} {}
  [[nodiscard]] int construction_argument(int n) const noexcept { return n >= 0 && n < 5 ? m_args[n] : 0; }
  // A new server of the same kind with this one's options, owned by the
  // caller; null for a server that cannot be copied.
  [[nodiscard]] virtual CFitServer* Clone() const { return nullptr; }

private:
  int m_args[5];
};
