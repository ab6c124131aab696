/*
 * Registers Basic slots that steer the main frame's docking panels, interface mode and DPI query.
 * The rules sit here, while the real work goes through the callbacks of one host, which
 * add_panel_system_slots moves into a shared constant object that the slot lambdas keep alive. A
 * slot reads its arguments, checks the frame and the panel where it needs them, then calls the
 * host. Host calls pass through ask, so a callback that was not supplied counts as a zero or false
 * answer.
 */
#include "script/system_objects/panel_slots.h"

#include <memory>
#include <utility>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"

namespace {

// An empty std::function would throw std::bad_function_call when called. The value-initialised
// result stands in instead: false for bool, 0 for numbers, and nothing for void, where the same
// expression is still valid.
template <class F, class... A>
auto ask(const F& f, A&&... args) -> decltype(f(std::forward<A>(args)...)) {
  if (!f) return decltype(f(std::forward<A>(args)...))();
  return f(std::forward<A>(args)...);
}

// A panel of the main frame with that id; false without a main frame.
bool panel_exists(const Panel_slot_host& host, int id) { return ask(host.main_frame) && ask(host.has_panel, id); }

}  // namespace

std::int32_t panel_state(const Panel_slot_host& host, int id) {
  // Id 0 is answered before the host is asked, so it gives 1 even without a main frame.
  if (id == 0) return 1;
  if (!panel_exists(host, id) || !ask(host.visible, id)) return 0;
  return ask(host.focus_inside, id) ? 2 : 1;
}

std::int32_t switch_panel(const Panel_slot_host& host, int id, int mode) {
  if (!ask(host.main_frame) || id == 0) return 0;
  const std::uint32_t ui = ask(host.ui_mode);
  // Without bit 0x2 the frame's switch is not reached and the mode goes back to the script: a mode
  // of 5 returns 5.
  if ((ui & 0x2) == 0) return static_cast<std::int32_t>(ui);
  if (!ask(host.has_panel, id)) return 0;
  return ask(host.switch_panel, id, mode) ? 1 : 0;
}

void dock_panel(const Panel_slot_host& host, int id, int side, int mode) {
  if (!ask(host.main_frame)) return;
  static constexpr std::uint32_t sides[] = {panel_align::left, panel_align::top, panel_align::right,
                                            panel_align::bottom};
  // This check guards the index into sides below. It comes before the panel lookup, so a bad side
  // raises even when the panel does not exist.
  if (side < 0 || side > 3) throw basic_exeption(19, "Unknown docking style - must be (0|1|2|3)!");
  if (mode == 0)
    mode = 1;
  else if (mode == 2 || mode == 3)
    mode = 2;
  if (!ask(host.has_panel, id)) return;
  ask(host.dock, id, sides[side], mode);
}

void add_panel_system_slots(kernel::iSystem_ext& system, Panel_slot_host host) {
  const auto h = std::make_shared<const Panel_slot_host>(std::move(host));
  using kernel::Slot_arguments;
  const basic_value none;
  system.add_slot("FocusPanelControl", [h, none](Slot_arguments& a) {
    const int id = a.number(0);
    if (!ask(h->main_frame)) return none;
    if (id == 0) {
      ask(h->focus_active_frame);
    } else if (ask(h->has_panel, id)) {
      ask(h->focus_page, id, a.number(1));
    }
    return none;
  });
  system.add_slot("ShowPanel", [h, none](Slot_arguments& a) {
    const int id = a.number(0), mode = a.number(1);
    if (!ask(h->main_frame)) return none;
    if (!ask(h->has_panel, id)) {
      // With no such panel yet, the wish is kept by the host. Here modes 1, 2, 3 and any other
      // non-zero value all count as visible.
      ask(h->remember_visibility, id, mode != 0);
      return none;
    }
    switch (mode) {
      case 0: ask(h->show, id, false); break;
      case 1: ask(h->show, id, true); break;
      case 2: ask(h->hot_key_activate, id); break;
      // The panel is shown before its page is asked to take the focus.
      case 3:
        ask(h->show, id, true);
        ask(h->focus_page, id, 0);
        break;
      default: break;
    }
    return none;
  });
  system.add_slot("GetPanelState", [h](Slot_arguments& a) { return basic_value::from_int(panel_state(*h, a.number(0))); });
  system.add_slot("SwitchPanel", [h](Slot_arguments& a) { return basic_value::from_int(switch_panel(*h, a.number(0), 1)); });
  system.add_slot("TogglePanel", [h](Slot_arguments& a) { return basic_value::from_int(switch_panel(*h, a.number(0), 0)); });
  system.add_slot("DockPanel", [h, none](Slot_arguments& a) {
    dock_panel(*h, a.number(0), a.number(1), a.number(2));
    return none;
  });
  const auto detached = [h](Slot_arguments& a) {
    const int id = a.number(0);
    if (!panel_exists(*h, id)) return basic_value::from_int(0);
    return basic_value::from_int(ask(h->pinned, id) || ask(h->floating, id) ? 1 : 0);
  };
  system.add_slot("IsPanelDetached", detached);
  system.add_slot("IsPanelUndocked", detached);
  system.add_slot("ActivatePanel", [h, none](Slot_arguments& a) {
    const int id = a.number(0);
    if (!panel_exists(*h, id)) return none;
    // Mode 1 would hide a visible panel, so the switch is called only for a hidden one.
    if (!ask(h->visible, id)) (void)switch_panel(*h, id, 1);
    ask(h->focus_first_child, id);
    return none;
  });
  system.add_slot("HidePanel", [h, none](Slot_arguments& a) {
    if (panel_exists(*h, a.number(0))) ask(h->hide, a.number(0));
    return none;
  });
  system.add_slot("DeleteUserPanel", [h, none](Slot_arguments& a) {
    if (panel_exists(*h, a.number(0))) ask(h->delete_panel, a.number(0));
    return none;
  });
  system.add_slot("GetUIMode", [h](Slot_arguments&) { return basic_value::from_int(ask(h->ui_mode)); });
  system.add_slot("SetUIMode", [h](Slot_arguments& a) {
    if (!h->ui_mode || !h->set_ui_mode) return basic_value();
    const std::uint32_t mode = h->ui_mode();
    const std::uint32_t after = ui_mode_after_set(mode, static_cast<std::uint32_t>(a.number(0)));
    // The host is told only of a real change. From mode 3, flags 6 are taken; since 6 lacks bit 0,
    // a later call then leaves the mode at 6.
    if (after != mode) h->set_ui_mode(after);
    return basic_value();
  });
  system.add_slot("GetSystemCurrentDpi", [h](Slot_arguments&) { return basic_value::from_int(ask(h->dpi)); });
}
