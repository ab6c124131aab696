// The frame as the spreadsheet of a data-bound host: its source sensor, the
// presentation the source names, and the edit state the host gives.
#include "spreadsheet/window/spreadsheet_frame.h"

#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/presenter.h"

iSensor_id Frame_source_client::source_sensor{1};

// The class object and its registration are function statics, so both are made once, at the first
// call, the class before the sensor is registered in it. The constructor comes through here, so
// the sensor is registered before any client has its class set.
iSensor_class& Frame_source_client::sensor_class() {
  static iSensor_class c("Spreadsheet_frame", nullptr, 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(source_sensor, 0x448,
                      &sensor_member_handler<Frame_source_client, &Frame_source_client::on_source_sensor>);
    return true;
  }();
  (void)registered;
  return c;
}

Frame_source_client::Frame_source_client(std::function<void()> changed) : m_changed(std::move(changed)) {
  sensor_set_sensor_class(&sensor_class());
}

void Frame_source_client::set_expression(std::string text) {
  SensorSetExpression(source_sensor.id, std::move(text), false, false);
}

// The four arguments are ignored: the notice says only that something changed, and
// on_source_changed reads the value again.
void Frame_source_client::on_source_sensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_changed) m_changed();
}

namespace {

// The presentation a source value names: its text; nothing for no value or an
// item, whose text would be no presentation's name.
std::string presentation_named_by(const variant& value) {
  if (value.IsEmpty() || value.GetTypeCode() == variant::vt_item) return {};
  // A value whose conversion to text throws counts as naming nothing, just as an empty value does,
  // so callers have only the empty name to handle.
  try {
    return value.to_string().str();
  } catch (...) {
    return {};
  }
}

}  // namespace

void Spreadsheet_frame::apply_edit_state(int state) {
  m_edit_state = state;
  if (Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter()) p->set_cell_state_override(state);
}

// The client is made at the first use. Its callback holds a plain pointer to the frame, which is
// sound because the frame owns the client.
Frame_source_client& Spreadsheet_frame::source_client() {
  if (!m_source) m_source = std::make_unique<Frame_source_client>([this] { on_source_changed(); });
  return *m_source;
}

// The source is set and read with the collector's supertrees off.
void Spreadsheet_frame::set_source_expression(std::string text) {
  const kernel::Tree_data_collector_raised flat;
  source_client().set_expression(std::move(text));
}

void Spreadsheet_frame::link_source(CFitClient* server) { source_client().link(server, 0, 0); }

void Spreadsheet_frame::set_source_controller(Viz_sensor_controller* controller) {
  source_client().SetSensorController(controller);
}

// Asking for the value makes no client: a frame that was given no source answers with an empty
// value.
variant Spreadsheet_frame::source_value() {
  if (!m_source) return {};
  const kernel::Tree_data_collector_raised flat;
  return m_source->value();
}

kernel::qItem* Spreadsheet_frame::source_owner() const { return m_source ? m_source->GetDocItem() : nullptr; }

bool Spreadsheet_frame::open_source(kernel::Presentation_library& library, kernel::qStore& store) {
  // Library and store are kept before the name is known. When the source names nothing yet, this
  // call answers false, but a later change can still open the presentation with them.
  m_source_library = &library;
  m_source_store = &store;
  const std::string name = presentation_named_by(source_value());
  if (name.empty()) {
    if (m_open) close_presentation();
    return false;
  }
  return open_presentation(library, store, name, source_owner());
}

void Spreadsheet_frame::on_source_changed() {
  if (!m_source_library || !m_source_store) return;  // not opened from its source yet
  const std::string name = presentation_named_by(source_value());
  const Presentation_contract* c = m_table.contract();
  kernel::qItem* owner = source_owner();
  // The same presentation name means only the owner or its data changed, so the open presentation
  // stays. Another name, or none, goes through open_source, which opens or closes as needed.
  if (m_open && c && c->presentation_name == name) {
    on_data_server_changed(0, owner);
    return;
  }
  open_source(*m_source_library, *m_source_store);
  if (m_host_assistance) m_host_assistance->host_notify(frame_update::data_server_changed);
}

// Answers null for a current row outside the visible rows, a group entry, a row flagged as having
// no item, and a deleted item.
kernel::qItem* Spreadsheet_frame::get_current_item() {
  Data_set_spreadsheet_presenter_with_sensors* p = m_table.presenter();
  if (!p || !m_open) return nullptr;
  const long row = p->current_row();
  if (row < 0 || row >= p->visible_rows()) return nullptr;
  const kernel::Tree_data_item& t = p->row(static_cast<int>(row)).item;
  if (t.is_group_entry() || (t.flags & kernel::tree_flags::no_item_row)) return nullptr;
  return t.item && !t.item->is_deleted() ? t.item : nullptr;
}
