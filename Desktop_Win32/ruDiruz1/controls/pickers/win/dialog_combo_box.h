// The simple combos of repository dialogs (kinds 101 and 102): a box of the
// class "ComboBoxControl", 20 pixels high, that paints its selected item and
// a combo button and, on a click, drops a list grid of its own under itself
// in a modal pop-up. A click on a row sends the row's item back: the pop-up
// closes, the box keeps the item as its selection and repaints. `Combo_box_sys`
// lists values handed to it one by one; `qCombo_box` is bound to the choice
// collection of a store expression.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/controls/fit_dlg_control.h"
#include "common/controls/win/popup_pickers.h"
#include "controls/pickers/dialog_combo_list.h"
#include "platform/afx/afxwin.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

class Combo_box_base;

// The list grid of a drop-down: a sheet grid over its own one-column sheet.
// It ignores keys, lights the row under the pointer and sends a pressed
// row's item to its box.
class Combo_box_list_base : public CSpreadsheetGrid {
public:
  static constexpr UINT list_id = 123;

  explicit Combo_box_list_base(Combo_box_base& owner);
  ~Combo_box_list_base() override;

  BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

  virtual void SetMode(int mode) { m_rows.set_mode(mode); }
  [[nodiscard]] virtual int GetMode() const { return m_rows.mode(); }
  // The item's cell text (its format applied) in mode 1; else empty.
  [[nodiscard]] virtual std::string GetItemText(int index) const;
  // Refills, shows the grid with the focus and the selection's row in view.
  virtual void ShowList();
  virtual void HideList();
  virtual void SetSource(const std::string& /*text*/) {}
  virtual void AddItem(const variant& /*value*/, int /*position*/) {}
  virtual void DeleteItem(int /*index*/) {}
  virtual void DeleteAll() {}
  [[nodiscard]] virtual int GetCount() const { return 0; }
  [[nodiscard]] virtual bool IsEmpty() const = 0;
  [[nodiscard]] virtual std::optional<variant> GetItemValue(int index) const = 0;
  virtual void Refill() = 0;

  [[nodiscard]] dialog_combo::List_sheet& rows() noexcept { return m_rows; }

protected:
  void HandleKeyDown(UINT, UINT, UINT) override {}
  void HandleLButtonDown(UINT flags, int x, int y, int option) override;
  void HandleMouseMove(UINT flags, int x, int y) override;

  Combo_box_base& m_owner;
  dialog_combo::List_sheet m_rows;
};

// The list of a `Combo_box_sys`: its own copies of the values.
class Combo_box_list_sys : public Combo_box_list_base {
public:
  using Combo_box_list_base::Combo_box_list_base;
  void AddItem(const variant& value, int position) override { m_rows.add(value, position); }
  void DeleteItem(int index) override { m_rows.remove(index); }
  void DeleteAll() override { m_rows.clear(); }
  [[nodiscard]] int GetCount() const override { return m_rows.count(); }
  [[nodiscard]] bool IsEmpty() const override { return m_rows.empty(); }
  [[nodiscard]] std::optional<variant> GetItemValue(int index) const override { return m_rows.value(index); }
  void Refill() override { m_rows.refill(); }
};

// The list of a `qCombo_box`: the elements of the choice collection its
// source gives (the text with ".asChoice", evaluated for the box's item),
// read again whenever it is asked whether it is empty or how many it has,
// and when it refills.
// A row shows its element's display text, and a chosen row's value is the
// element. A source that gives no typed collection lists nothing.
class qCombo_box_list : public Combo_box_list_base {
public:
  using Combo_box_list_base::Combo_box_list_base;
  void SetSource(const std::string& text) override;
  [[nodiscard]] bool IsEmpty() const override;
  [[nodiscard]] int GetCount() const override;
  // The element of a row as the list last read them.
  [[nodiscard]] std::optional<variant> GetItemValue(int index) const override;
  void Refill() override;
  // The one column the list shows: "name" over "self.GetDisplayText".
  void SetDefaultColumn();
  [[nodiscard]] const std::string& collection_expression() const noexcept { return m_collection; }
  [[nodiscard]] const std::string& row_type() const noexcept { return m_row_type; }
  [[nodiscard]] const std::string& column_name() const noexcept { return m_column_name; }
  [[nodiscard]] const std::string& column_source() const noexcept { return m_column_source; }

private:
  // The elements anew; false (none kept) when the source gives no typed collection.
  bool read_items() const;

  std::string m_source, m_column_name, m_column_source;
  mutable std::string m_collection, m_row_type;
  mutable std::vector<variant> m_items, m_texts;
};

// The drop-down dialog (template 423, an empty pop-up of 163 x 102 dialog
// units in "MS Sans Serif" 8) that holds a box's list grid over its whole
// client area. It is made hidden with the box and runs modally under it.
class Combo_box_list : public CVQDialog {
public:
  static constexpr UINT template_id = 423;
  Combo_box_list();
  ~Combo_box_list() override;
  bool create(HWND owner);
  void SetPlacement(int left, int top, int width, int height);
  // Places the dialog, shows the list and runs until a row is taken (IDOK)
  // or the list is cancelled (IDCANCEL): by Escape, or a press anywhere
  // but on the dialog, which goes nowhere else.
  INT_PTR DoModal() override;
  void EndDialog(int code);
  [[nodiscard]] HWND window() const noexcept { return m_hWnd; }
  [[nodiscard]] bool is_running() const noexcept { return m_running; }

  std::unique_ptr<Combo_box_list_base> list;

protected:
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange*) override {}
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  std::unique_ptr<Dialog_template> m_template;
  RECT m_place{0, 0, dialog_combo::list_width, dialog_combo::list_height};
  int m_result = IDCANCEL;
  bool m_running = false;
};

class Combo_box_base : public CWnd, public CFitDlgControl {
public:
  static constexpr const char* window_class = "ComboBoxControl";
  static constexpr UINT close_list_message = WM_USER + 1;
  static constexpr UINT selection_message = WM_USER + 3;

  explicit Combo_box_base(iStore_document* document);
  ~Combo_box_base() override;

  virtual std::unique_ptr<Combo_box_list_base> CreateList() = 0;
  virtual void PaintValue(HDC dc, const RECT& rect);
  virtual void PaintText(HDC dc, const RECT& rect);
  virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
  [[nodiscard]] virtual bool GetAllowNone() const { return m_choice.allow_none(); }
  virtual void SetAllowNone(bool on);
  [[nodiscard]] virtual int GetSelection() const { return m_choice.selection(); }
  virtual void SetSelection(int index);
  [[nodiscard]] virtual std::optional<variant> GetSelectedValue() const;
  [[nodiscard]] virtual bool IsOpen() const { return m_choice.is_open(); }
  virtual void OpenList();
  // Posts the selection message (wParam 0, lParam the index) to the window
  // told of the selection.
  virtual void NotifySelection(int index);
  virtual void OnPaint();
  virtual void OnClick();
  virtual void CloseList(WPARAM wParam, int index);

  [[nodiscard]] const dialog_combo::Choice& choice() const noexcept { return m_choice; }
  [[nodiscard]] Combo_box_list* list_dialog() const noexcept { return m_list_dialog.get(); }
  [[nodiscard]] Combo_box_list_base* list() const noexcept {
    return m_list_dialog ? m_list_dialog->list.get() : nullptr;
  }
  [[nodiscard]] const RECT& box_rect() const noexcept { return m_box; }
  [[nodiscard]] iStore_document* document() const noexcept { return m_document; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  iStore_document* m_document = nullptr;
  RECT m_box{};
  HWND m_notify_window = nullptr;
  std::unique_ptr<Combo_box_list> m_list_dialog;
  dialog_combo::Choice m_choice;
};

class Combo_box_sys : public Combo_box_base {
public:
  explicit Combo_box_sys(iStore_document* document) : Combo_box_base(document) {}
  std::unique_ptr<Combo_box_list_base> CreateList() override;
  void NotifySelection(int) override {}
  // The list keeps its own copy of the value.
  void AddItem(const variant& value, int position);
  void DeleteItem(int index);
  void DeleteAll();
  // A definition's values: the elements of the collection or array the
  // expression gives for the box's item, appended once, when the dialog's
  // controls have been made; an expression that gives none adds nothing.
  void SetValuesExpression(std::string expression) { m_values_expression = std::move(expression); }
  void OnStateEvaluated() override;

private:
  std::string m_values_expression;
  bool m_values_read = false;
};

class qCombo_box : public Combo_box_base {
public:
  explicit qCombo_box(iStore_document* document) : Combo_box_base(document) {}
  std::unique_ptr<Combo_box_list_base> CreateList() override;
  void NotifySelection(int) override {}
  void SetSource(const std::string& text);
};

// Registers the class "ComboBoxControl" once; true when it is registered.
bool register_dialog_combo_class();
