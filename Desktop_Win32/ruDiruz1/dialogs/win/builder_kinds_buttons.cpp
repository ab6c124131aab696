// The builder's routines for buttons, combos (the data-bound one and the
// simple ones whose drop-down is a list grid), group frames and draggable bars.
#include <memory>

#include "controls/pickers/win/basic_button.h"
#include "controls/pickers/win/combo_box_ctrl.h"
#include "controls/pickers/win/dialog_combo_box.h"
#include "controls/views/group_frame.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/button_drop_down.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_splitter.h"
#include "platform/kernel/binding/store_document.h"
#include "spreadsheet/window/win/spreadsheet_control.h"

namespace {

RECT rect_of(const Control_definition& d) { return {d.left, d.top, d.right, d.bottom}; }

// Kinds without a case of their own become push buttons.
std::uint16_t button_kind_of(int kind) {
  switch (kind) {
    case control_kind::check_box:
      return button_kind::check;
    case control_kind::radio_button:
      return button_kind::radio;
    case control_kind::drop_down_button:
      return button_kind::spin;
    default:
      return button_kind::push;
  }
}

}  // namespace

// Makes a button of the kind the definition asks for, then gives it its expressions, drop-down and
// style. The pointer answered is not an owning one: the button itself is handed over to the
// builder.
CFitDlgControl* build_button_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  // the drop-downs the buttons open are repository dialogs
  CBasicButton::SetDropDownOpener(&CButtonCmbDlg::OpenForButton);
  // These hooks are static members shared by the buttons, so setting them again for each button
  // made changes nothing.
  CBasicButton::SetParentCloser(&CButtonCmbDlg::CloseWindow);
  CBasicButton::SetEditsFlusher(&flush_edited_data);
  auto button = std::make_unique<CBasicButton>();
  button->SetKind(button_kind_of(d.kind));
  button->SetOwnerDocument(builder.GetDocument());
  const DWORD style = Dialog_controls_builder::style_of(d);
  // On failure the unique_ptr frees the button and nothing has been filed with the builder. The
  // other routines here end the same way.
  if (!button->Create(d.caption.c_str(), style | WS_CHILD, rect_of(d), &parent, static_cast<UINT>(d.id)))
    return nullptr;
  button->SetDisabled(false);
  button->SetValueExpression(d.value_expression);
  // These five variables are set by the control's presentation code, so without such code the
  // setters are skipped and the button keeps its defaults.
  if (!d.presentation_code.empty()) {
    const std::string icon = builder.presentation_text("_ppIconExpression");
    const std::string caption = builder.presentation_text("_ppCaptionStr");
    const std::string hint = builder.presentation_text("_ppHintStr");
    const std::string pre = builder.presentation_text("_ppPreEvalAction");
    const std::string post = builder.presentation_text("_ppPostEvalAction");
    button->SetIconExpression(icon);
    button->SetCaptionExpression(caption);
    button->SetHintExpression(hint);
    button->SetPreEvalAction(pre);
    button->SetPostEvalAction(post);
  }
  if (style & WS_TABSTOP) button->SetStyleBits(button_style::tab_stop, true);
  // "_ppDropDownDialog" names the dialog a click (or the arrow strip) drops down
  if (const std::string dialog = builder.presentation_text("_ppDropDownDialog"); !dialog.empty()) {
    Button_style style;
    // The arrow strip is optional: without "_ppDropDownArrow" the flags are 0, yet the dialog is
    // still passed on below.
    style.flags = builder.presentation_bool("_ppDropDownArrow") ? button_record::drop_down : 0;
    style.close_kind = static_cast<std::uint8_t>(builder.presentation_int("_ppCloseKind"));
    button->ApplyButtonStyle(style, builder.presentation_text("_ppDropDownItems"), dialog);
  } else if (const std::int32_t close = builder.presentation_int("_ppCloseKind");
             close || d.kind == control_kind::drop_down_button) {
    // a spin's two halves are its arrow strips, laid out by the style: without it no click reaches them
    Button_style style;
    // Reached without a drop-down dialog, so items and dialog are passed empty. A push button with
    // close kind 2 gets a style carrying just that 2; with close kind 0 it gets no style at all,
    // while a drop-down button gets one even then.
    style.close_kind = static_cast<std::uint8_t>(close);
    button->ApplyButtonStyle(style, "", "");
  }
  button->SetTargetExpression(d.target_expression);
  // Taken before the move on the next line, which leaves button empty.
  CBasicButton* made = button.get();
  builder.File(std::move(button), made, d.id);
  return made;
}

// The definition's caption is the window's first text, while its value expression serves as the
// caption expression.
CFitDlgControl* build_group_frame_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto frame = std::make_unique<CVQGroupFrameCtrl>();
  if (!frame->Create(d.caption.c_str(), WS_CHILD | WS_VISIBLE | BS_GROUPBOX, rect_of(d), &parent,
                     static_cast<UINT>(d.id)))
    return nullptr;
  frame->SetCaptionExpression(d.value_expression);
  // One flag bit of the definition chooses the line style; the window is created as a group box
  // either way.
  frame->SetLineStyle((d.flags & definition_flags::line_frame) != 0);
  CVQGroupFrameCtrl* made = frame.get();
  builder.File(std::move(frame), made, d.id);
  return made;
}

// Makes a draggable bar, vertical or not according to the kind code, so both splitter kinds share
// this routine.
CFitDlgControl* build_splitter_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  // A definition without this flag makes no bar, and this is settled before any object or window
  // exists.
  if (!(d.flags & definition_flags::splitter_exists)) return nullptr;
  auto bar = std::make_unique<CDynSplitterCtrl>(nullptr, d.flags);
  // Position and target are set before the window is created, and an empty expression leaves the
  // bar's own default in place.
  if (!d.value_expression.empty()) bar->SetPositionExpression(d.value_expression);
  if (!d.target_expression.empty()) bar->SetTarget(d.target_expression);
  if (!bar->Create(&parent, rect_of(d), static_cast<UINT>(d.id), d.kind == control_kind::vertical_splitter))
    return nullptr;
  // Keeps the parent from painting over its child windows, the bar among them. It is done after
  // Create so that a failed bar leaves the parent's style unchanged.
  parent.ModifyStyle(0, WS_CLIPCHILDREN);
  CDynSplitterCtrl* made = bar.get();
  builder.File(std::move(bar), made, d.id);
  return made;
}

// Sheet services win as a whole: a null field in them is not filled from the document. On the
// document path server and sensors keep their defaults, and with neither source the result is a
// default Combo_table_services.
Combo_table_services list_table_services(Dialog_controls_builder& builder) {
  Combo_table_services services;
  if (const Sheet_control_services* given = builder.GetSheetServices()) {
    services.library = given->library;
    services.store = given->store;
    services.server = given->server;
    services.sensors = given->controller;
    services.interpreter = given->interpreter;
  } else if (iStore_document* document = builder.GetDocument()) {
    // the list's table is laid out by the document's presentations: without them no list opens
    services.library = document->presentation_library();
    services.store = document->document_store();
    services.interpreter = document->basic_interpreter();
  }
  return services;
}

// Makes the data-bound combo. It differs from the two simpler ones below in taking presentation
// parameters and table services after its window is created.
CFitDlgControl* build_combo_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto combo = std::make_unique<Combo_box_ctrl>();
  if (!combo->Create(0x52011000, rect_of(d), &parent, static_cast<UINT>(d.id))) return nullptr;
  combo->SetChoiceExpressions(d.value_expression, d.target_expression);
  const Combo_presentation_parameters p =
      combo_presentation_parameters_lookup([&builder](const char* name, std::uint32_t type_word) {
        // The lookup asks for each parameter by name and type word. A pp_text parameter is read as
        // text and the others as whole numbers, so the variant's type follows the type word and
        // not what the presentation code stored.
        return type_word == pp_text ? variant(builder.presentation_text(name).c_str())
                                    : variant(static_cast<int>(builder.presentation_int(name)));
      });
  combo->ApplyPresentationParameters(p);
  // Without a library in these services the combo's list does not open, though the combo itself is
  // still made.
  combo->SetServices(list_table_services(builder));
  Combo_box_ctrl* made = combo.get();
  builder.File(std::move(combo), made, d.id);
  return made;
}

// The document goes in through the constructor here, so no table services are passed. The value
// expression supplies the values, and the target expression is not used.
CFitDlgControl* build_value_combo_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto combo = std::make_unique<Combo_box_sys>(builder.GetDocument());
  if (!combo->Create(WS_CHILD | WS_VISIBLE, rect_of(d), &parent, static_cast<UINT>(d.id))) return nullptr;
  combo->SetValuesExpression(d.value_expression);
  Combo_box_sys* made = combo.get();
  builder.File(std::move(combo), made, d.id);
  return made;
}

// Built like the value combo, but the value expression is handed over as the combo's source.
CFitDlgControl* build_choice_combo_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto combo = std::make_unique<qCombo_box>(builder.GetDocument());
  if (!combo->Create(WS_CHILD | WS_VISIBLE, rect_of(d), &parent, static_cast<UINT>(d.id))) return nullptr;
  combo->SetSource(d.value_expression);
  qCombo_box* made = combo.get();
  builder.File(std::move(combo), made, d.id);
  return made;
}
