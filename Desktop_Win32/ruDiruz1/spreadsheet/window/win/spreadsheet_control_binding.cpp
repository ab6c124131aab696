// The spreadsheet control as a data-bound dialog control: its state and
// value sensors, the initialisation that opens the presentation its source
// names, and the selection link server that follows the current row.
#include "spreadsheet/window/win/spreadsheet_control.h"

#include "platform/kernel/binding/fit_selection_server.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/window/table_tooltips.h"

iSensor_id Spreadsheet_control::value_sensor{0};

iSensor_class& Spreadsheet_control::sensor_class() {
  static iSensor_class c("Spreadsheet_control", &CFitDlgControl::sensor_class(), 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x448,
                      &sensor_member_handler<Spreadsheet_control, &Spreadsheet_control::value_sensor_changed>);
    return true;
  }();
  (void)registered;
  return c;
}

void Spreadsheet_control::set_value_expression(std::string text) {
  SensorSetExpression(value_sensor.id, std::move(text), false, false);
}

int Spreadsheet_control::value_edit_state() {
  const variant value = SensorGetValue(value_sensor.id);
  if (value.GetTypeCode() != variant::vt_long) return -1;
  if (value.IsFlagOn(variant::null_flag)) return 0;
  return value.GetLongPayload();
}

void Spreadsheet_control::value_sensor_changed(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  UpdateState(true);
}

bool Spreadsheet_control::UpdateState(bool) {
  int state = EvaluateState();
  if (m_hWnd && ::IsWindow(m_hWnd)) ::ShowWindow(m_hWnd, state == control_state::hidden ? SW_HIDE : SW_SHOW);
  if (state != control_state::hidden) state = control_state::enabled;
  const bool changed = state != GetState() && SetState(state);
  m_frame.apply_edit_state(value_edit_state());
  return changed;
}

void Spreadsheet_control::on_data_server_changed() {
  const std::int32_t index = SensorIdToIdx(value_sensor.id);
  if (!SensorIsValid_Idx(index)) RefreshIfActive();
  m_frame.set_edit_state(value_edit_state());
}

bool Spreadsheet_control::OnSensorChanged() {
  CFitDlgControl::OnSensorChanged();
  m_frame.set_host_assistance(this);
  m_frame.set_host_menu_lock(HasMenuLockBits(locked_menu_bits));
  if (m_hWnd) {
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    m_frame.set_view_rect({rc.left, rc.top, rc.right, rc.bottom});
  }
  Spreadsheet_table& table = m_frame.table();
  if (m_services.interpreter) table.set_interpreter(m_services.interpreter);
  if (m_services.server) table.set_store_server(m_services.server, m_services.controller);
  table.set_worker_services(&kernel::data_set_worker(), &kernel::main_thread_queue());
  table.set_collection_progress(show_collection_progress);
  // every change of the current row reaches the selection link through the queue
  table.set_selection_listener([this] { post_update_command(this, selection_changed_command); });
  // the source is read on the control's data, by the control's controller
  m_frame.set_source_controller(&sensor_controller());
  m_frame.link_source(this);
  m_frame.set_source_expression(m_source_expression);
  m_frame.set_edit_state(value_edit_state());
  m_frame.activate(1);
  if (m_services.library && m_services.store) m_frame.open_source(*m_services.library, *m_services.store);
  return true;
}

void Spreadsheet_control::OnSensorInvalid(int flags) {
  CFitDlgControl::OnSensorInvalid(flags);
  m_frame.deactivate(static_cast<std::uint32_t>(flags));
}

void Spreadsheet_control::OnSensorValid(int mode) {
  CFitDlgControl::OnSensorValid(mode);
  on_data_server_changed();
  m_frame.activate(mode);
}

// The link server follows the selection: with the multiple-selection flag
// every selected store item (in selection order), else the current row's item.
void Spreadsheet_control::link_selection() {
  kernel::iSelection_set* set = m_frame.table().selection_set();
  counted_ptr<CEntityDocItem> single;
  std::unique_ptr<CFitServer> multiple;
  std::vector<counted_ptr<CEntityDocItem>> items;
  if ((GetFlags() & multi_selection_link) && set && set->count() > 0) {
    multiple = std::make_unique<Fit_selection_server>();
    multiple->SetMultiDataServers(0, static_cast<int>(set->count()));
    int kind = 0;
    for (kernel::qItem* item = set->first_selected(); item; item = set->next_selected(*item)) {
      items.push_back(CEntityDocItem::CreateItemCommunicator(item->store(), *item));
      multiple->link(items.back().get(), 0, kind++);
    }
    m_selection_link.link(multiple.get(), 0, 0);
  } else {
    kernel::qItem* item = m_frame.get_current_item();
    if (item) single = CEntityDocItem::CreateItemCommunicator(item->store(), *item);
    m_selection_link.link(single.get(), 0, 0);
  }
  // the new source is linked before the old one goes
  m_selection_item = std::move(single);
  m_selection_set_server = std::move(multiple);
  m_selection_items = std::move(items);
}
