#include "dialogs/win/page_basic_commands.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/user_dialog_controls.h"
#include "editor/text/expression_type_resolver.h"
#include "grids/entity/win/entity_grid_control.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_value.h"

namespace {

// The builder of the page or repository dialog of that window; null once it is gone.
Dialog_controls_builder* builder_of(HWND window) {
  if (!window || !::IsWindow(window)) return nullptr;
  CWnd* w = CWnd::FromHandlePermanent(window);
  if (!w) return nullptr;
  if (auto* page = DYNAMIC_DOWNCAST(CDynPropertyPage, w)) return &page->GetControlsBuilder();
  if (auto* dialog = DYNAMIC_DOWNCAST(CUserDialog, w)) return user_dialog_builder(*dialog);
  return nullptr;
}

// One control of a page, found again by its page's window and its name at each
// use; its definition's record answers which types its texts yield.
class Page_control_object final : public Basic_object, public Dialog_control_record {
public:
  Page_control_object(HWND page, std::string name) : m_page(page), m_name(std::move(name)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "Control"; }
  bool get_property(std::string_view name, basic_value& out) override {
    if (basic_names_equal(name, "Name")) {
      out = basic_value::from_string(m_name);
      return true;
    }
    if (basic_names_equal(name, "Id")) {
      // a control drawn by its parent has no window: its record gives the id
      kernel::CDialogDef dialog;
      long id = 0;
      if (CWnd* control = window())
        id = ::GetDlgCtrlID(control->m_hWnd);
      else if (!control_record(dialog, id))
        return false;
      out = basic_value::from_int(id);
      return true;
    }
    if (basic_names_equal(name, "Text")) {
      CWnd* control = window();
      if (!control) return false;
      out = basic_value::from_string(AfxGetWindowText(control->m_hWnd));
      return true;
    }
    if (basic_names_equal(name, "Visible")) {
      CWnd* control = window();
      if (!control) return false;
      out = basic_value::from_bool(::IsWindowVisible(control->m_hWnd) != FALSE);
      return true;
    }
    return false;
  }
  bool control_record(kernel::CDialogDef& dialog, long& control_id) const override {
    Dialog_controls_builder* builder = builder_of(m_page);
    if (!builder || !builder->FindControlByName(m_name)) return false;
    dialog = builder->built_definition();
    // the record the control was made from carries its name
    for (const kernel::CControlDef& record : dialog.controls)
      if (basic_names_equal(record.name, m_name)) {
        control_id = record.id;
        return true;
      }
    return false;
  }

private:
  [[nodiscard]] CWnd* window() const {
    Dialog_controls_builder* builder = builder_of(m_page);
    CWnd* control = builder ? builder->FindControlByName(m_name) : nullptr;
    return control && control->m_hWnd ? control : nullptr;
  }
  HWND m_page;
  std::string m_name;
};

// An entity grid of a page, found again by its page's window and its name at each use.
class Page_grid_object final : public Basic_object {
public:
  Page_grid_object(HWND page, std::string name) : m_page(page), m_name(std::move(name)) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return "CFitEntityGrid"; }
  bool get_property(std::string_view name, basic_value& out) override {
    if (basic_names_equal(name, "Name")) {
      out = basic_value::from_string(m_name);
      return true;
    }
    CFitEntityGrid* g = grid();
    if (!g) return false;
    if (basic_names_equal(name, "Count")) {
      out = basic_value::from_int(g->factory().GetRowNumber());
      return true;
    }
    if (basic_names_equal(name, "Columns")) {
      out = basic_value::from_int(g->factory().GetColNumber());
      return true;
    }
    return false;
  }
  // GetFilter, SetFilter(condition) and SetUserSort(descending, column...):
  // the grid's filter and user sort, its rows read again. Refresh([reload]):
  // the rows read again, with reload its columns too.
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    CFitEntityGrid* g = grid();
    if (!g) return false;
    CEntityItemFactory& f = g->factory();
    if (basic_names_equal(name, "Refresh")) {
      // Refresh([reload]): the rows read again; with reload the columns first, from the stored definition
      if (args.size() > 1) return false;
      bool reload = false;
      try {
        reload = !args.empty() && args[0].to_long() != 0;
      } catch (const std::exception&) {
        return false;
      }
      if (reload)
        (void)f.OnCommand(entity_grid_command::reload_from_definition, 0);
      else
        f.ReloadRows();
      g->Refresh();
      return true;
    }
    if (basic_names_equal(name, "GetFilter")) {
      if (!args.empty()) return false;
      result = basic_value::from_string(f.GetFilter());
      return true;
    }
    if (basic_names_equal(name, "SetFilter")) {
      if (args.size() != 1 || !args[0].is_string()) return false;
      f.SetFilter(args[0].raw_string());
      g->Refresh();
      return true;
    }
    if (basic_names_equal(name, "SetUserSort")) {
      if (args.empty()) return false;
      long first = 0;
      try {
        first = args[0].to_long();
      } catch (const std::exception&) {
        first = 0;
      }
      std::vector<std::string> keys;
      for (std::size_t i = 1; i < args.size(); ++i) keys.push_back(args[i].to_string());
      // 0 sorts up
      if (!f.SetUserOrder(first == 0, keys)) return false;
      g->Refresh();
      return true;
    }
    return false;
  }

private:
  [[nodiscard]] CFitEntityGrid* grid() const {
    Dialog_controls_builder* builder = builder_of(m_page);
    CWnd* window = builder ? builder->FindControlByName(m_name) : nullptr;
    return window && window->m_hWnd ? entity_grid_of(window) : nullptr;
  }
  HWND m_page;
  std::string m_name;
};

// A page or a repository dialog: its name and the commands that find its controls.
class Page_object final : public Basic_object {
public:
  Page_object(HWND page, std::string name, std::string_view type)
      : m_page(page), m_name(std::move(name)), m_type(type) {}
  [[nodiscard]] std::string_view basic_type_name() const override { return m_type; }
  bool get_property(std::string_view name, basic_value& out) override {
    if (!basic_names_equal(name, "Name")) return false;
    out = basic_value::from_string(m_name);
    return true;
  }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    const bool control = basic_names_equal(name, "GetControl");
    if (!control && !basic_names_equal(name, "GetGrid")) return false;
    // one text argument, a control of that name
    if (args.size() != 1 || !args[0].is_string()) return false;
    Dialog_controls_builder* host = builder_of(m_page);
    if (!host) return false;
    Dialog_controls_builder& builder = *host;
    CWnd* found = builder.FindControlByName(args[0].raw_string());
    if (!found) return false;
    std::string stored = builder.ControlName(::GetDlgCtrlID(found->m_hWnd));
    if (stored.empty()) stored = args[0].raw_string();
    if (!control) {
      // "GetGrid": only an entity grid answers
      if (!entity_grid_of(found)) return false;
      result = basic_value::from_object(std::make_shared<Page_grid_object>(m_page, std::move(stored)));
      return true;
    }
    result = basic_value::from_object(std::make_shared<Page_control_object>(m_page, std::move(stored)));
    return true;
  }

private:
  HWND m_page;
  std::string m_name;
  std::string_view m_type;
};

}  // namespace

std::shared_ptr<Basic_object> make_page_basic_object(CDynPropertyPage& page, std::string name) {
  return std::make_shared<Page_object>(page.m_hWnd, std::move(name), "CDynPropertyPage");
}

std::shared_ptr<Basic_object> make_dialog_basic_object(CUserDialog& dialog, std::string name) {
  return std::make_shared<Page_object>(dialog.m_hWnd, std::move(name), "CUserDialog");
}
