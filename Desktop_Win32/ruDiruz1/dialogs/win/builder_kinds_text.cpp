// The builder's kinds for static texts and edit boxes.
#include "dialogs/win/builder_kinds_text.h"

#include <cstdlib>

#include "controls/edit/win/colour_combo.h"
#include "controls/edit/win/date_combo.h"
#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "controls/edit/win/static_control.h"
#include "controls/edit/win/windowless_statics.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/binding/store_document.h"

namespace {

std::string presentation_text(const Text_kind_context& c, const Control_definition& d, std::string_view name) {
  return c.presentation_text ? c.presentation_text(name) : d.property(name);
}

bool presentation_bool(const Text_kind_context& c, const Control_definition& d, std::string_view name) {
  if (c.presentation_int) return c.presentation_int(name) != 0;
  const std::string text = d.property(name);
  return !text.empty() && text != "0" && text != "False" && text != "false";
}

int dialog_font_height(const Text_kind_context& c, CWnd& parent) {
  if (c.dialog_font_height != 0) return c.dialog_font_height;
  HFONT font = parent.m_hWnd ? reinterpret_cast<HFONT>(::SendMessageA(parent.m_hWnd, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) font = static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  LOGFONTA lf{};
  if (!font || !::GetObjectA(font, sizeof lf, &lf) || lf.lfHeight == 0) return 1;
  return lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
}

// The dialog's font, as a dialog gives it to its controls.
void take_parent_font(CWnd& control, CWnd& parent) {
  if (!parent.m_hWnd) return;
  if (const LRESULT font = ::SendMessageA(parent.m_hWnd, WM_GETFONT, 0, 0))
    ::SendMessageA(control.m_hWnd, WM_SETFONT, static_cast<WPARAM>(font), FALSE);
}

}  // namespace

std::unique_ptr<CVQStatic> create_static(const Control_definition& d, CWnd& parent, const Text_kind_context& c) {
  auto control = std::make_unique<CVQStatic>();
  control->SetStyleCode(static_rules::style_code(d.flags));
  const bool own_class = d.kind == control_kind::font_static;
  const RECT rect{d.left, d.top, d.right, d.bottom};
  // a plain text takes no input: the dialog draws it, unless its caption
  // gives the next control a mnemonic (the dialog finds those by window)
  const bool windowless = c.windowless && !own_class && d.caption.find('&') == std::string::npos &&
                          c.windowless->attach(parent.m_hWnd);
  if (windowless) {
    if (!control->CreateWindowless(d.caption, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
    c.windowless->add(control.get());
  } else {
    if (!control->Create(d.caption.c_str(), WS_CHILD | WS_VISIBLE, rect, &parent, static_cast<UINT>(d.id),
                         own_class))
      return nullptr;
    take_parent_font(*control, parent);
  }
  control->SetCaptionExpression(d.value_expression);
  if (own_class) control->SetFontSpec(c.font);
  return control;
}

std::unique_ptr<CVQEditBoxCtrl> create_edit_box(const Control_definition& d, CWnd& parent,
                                                const Text_kind_context& c) {
  auto control = std::make_unique<CVQEditBoxCtrl>();
  control->SetPasswordModeStyleBits(edit_box_rules::box_alignment_bits(d.flags));
  const DWORD style = edit_box_rules::box_window_style(d.style, d.bottom - d.top, dialog_font_height(c, parent));
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(style, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  control->SetCreateParams(d.left, d.top, d.right, d.bottom, style, d.caption, static_cast<int>(d.id), &parent);
  take_parent_font(*control, parent);
  control->SetTargetExpression(d.target_expression.c_str());
  if (c.run_presentation_operation) c.run_presentation_operation();
  control->SetFormat(presentation_text(c, d, "_ppCtrlFormat"));
  control->SetOwnerString(presentation_text(c, d, "_ppDefaultAction"));
  control->SetPasswordMode(presentation_bool(c, d, "_ppPasswordEdit") ? 1 : 0);
  control->SetValueExpression(d.value_expression.c_str());
  return control;
}

std::unique_ptr<Date_combo_ctrl> create_date_field(const Control_definition& d, CWnd& parent,
                                                   iStore_document* document) {
  auto control = std::make_unique<Date_combo_ctrl>();
  const DWORD style = Dialog_controls_builder::style_of(d) | ES_AUTOHSCROLL;
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(style, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  control->SetCreateParams(d.left, d.top, d.right, d.bottom, style, d.caption, static_cast<int>(d.id), &parent);
  take_parent_font(*control, parent);
  control->SetOwnerData(document);
  control->SetTargetExpression(d.target_expression.c_str());
  control->SetValueExpression(d.value_expression.c_str());
  return control;
}

namespace {

// The side the next editor of a difference panel takes: two in a row make one panel.
int g_diff_panel_side = 0;

}  // namespace

int next_diff_panel_side() noexcept {
  g_diff_panel_side = g_diff_panel_side + 1 == 3 ? 1 : g_diff_panel_side + 1;
  return g_diff_panel_side;
}

std::unique_ptr<CVQEditTextCtrl> create_text_editor(const Control_definition& d, CWnd& parent,
                                                    iStore_document* document, const Text_kind_context& c,
                                                    const std::string& workspace_name) {
  auto control = std::make_unique<CVQEditTextCtrl>();
  std::string name = workspace_name.empty() ? std::string("Document.txt") : workspace_name;
  control->SetBuilderText(name);
  control->editor().set_workspace_name(vq_string(name.c_str()));
  // the definition's option words
  const std::uint16_t a = d.text_options_a;
  const std::uint32_t b = d.text_options_b;
  control->editor().set_want_tab((a & text_option::want_tab) != 0);
  control->SetMarginOption((b & text_option::line_numbers) != 0);
  if (a & text_option::tracking) control->SetDisplayOptions(true, 1);
  int side = 0;
  if (b & text_option::diff_side) {
    side = next_diff_panel_side();
    control->SetDiffSide(side);
  }
  control->SetOptionValue((a & text_option::margin) != 0);
  control->SetDocument(document);
  control->viewer().set_colouring((a & text_option::syntax_colouring) != 0);
  if (side) {
    name = "ShowDifferencesPanel_" + std::to_string(side);
    control->SetBuilderText(name);
    control->editor().set_workspace_name(vq_string(name.c_str()));
  }
  const bool command_window = (a & text_option::command_window) != 0;
  control->SetReadOnly(command_window);
  control->editor().set_single_line((b & text_option::single_line) != 0);
  control->viewer().SetWordWrap((b & text_option::word_wrap) != 0);
  control->editor().set_edit_workspace(document ? document->edit_workspace() : nullptr);
  if (side) control->basic_editor().show_line_numbers(true);
  control->SetDefinitionTexts(d.target_expression, d.value_expression);
  control->LoadInvariantsLayout(d.value_expression);
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(Dialog_controls_builder::style_of(d), rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  control->SetCreateParams(d.left, d.top, d.right, d.bottom, Dialog_controls_builder::style_of(d), d.caption,
                           static_cast<int>(d.id), &parent);
  // a command window starts with its first command line
  if (command_window) control->load_text("?");
  if (c.run_presentation_operation) c.run_presentation_operation();
  control->SetDefaultAction(presentation_text(c, d, "_ppDefaultAction"));
  // a Basic module's text: its editor compiles what it writes back
  const std::int32_t system_kind =
      c.presentation_int ? c.presentation_int("_ppSysCtrlKind") : std::atoi(d.property("_ppSysCtrlKind").c_str());
  if (system_kind == 4) control->SetDisplayOptions(false, 4);
  else if (system_kind != 0) control->SetDisplayOptions(true, system_kind);
  if (system_kind == 2) control->basic_editor().set_editor_kind(1);
  if (std::string path = presentation_text(c, d, "_ppTokensInfoPath"); !path.empty())
    control->basic_editor().set_tokens_info_path(vq_string(path.c_str()));
  // the token list of F8
  control->SetTokenList(presentation_text(c, d, "_ppTokenCollection"), presentation_text(c, d, "_ppTokenSelectAction"),
                        presentation_text(c, d, "_ppTokenComboFilter"));
  // the key hook
  control->SetWantKeyExpression(presentation_text(c, d, "_ppWantKeyExpr"));
  control->SetOnKeyDownExpression(presentation_text(c, d, "_ppOnKeyDown"));
  // the cursor targets
  control->SetCursorPosTarget(presentation_text(c, d, "_ppCursorPos"));
  control->SetSelectionEndTarget(presentation_text(c, d, "_ppSelectionEnd"));
  control->SetLineNoTarget(presentation_text(c, d, "_ppLineNo"));
  control->SetCursorXTarget(presentation_text(c, d, "_ppCursorX"));
  control->SetCursorYTarget(presentation_text(c, d, "_ppCursorY"));
  // the font and colours
  control->SetFontNameExpression(presentation_text(c, d, "_ppFontNameExpression"));
  control->SetFontSizeExpression(presentation_text(c, d, "_ppFontSizeExpression"));
  control->SetFontAttrExpression(presentation_text(c, d, "_ppFontAttrExpression"));
  control->SetTextColorExpression(presentation_text(c, d, "_ppTextColorExpression"));
  control->SetBkgColorExpression(presentation_text(c, d, "_ppBkgColorExpression"));
  return control;
}

namespace {

Text_kind_context context_of(Dialog_controls_builder& builder) {
  Text_kind_context c;
  c.presentation_text = [&builder](std::string_view name) { return builder.presentation_text(name); };
  c.presentation_int = [&builder](std::string_view name) { return builder.presentation_int(name); };
  return c;
}

template <class T>
CFitDlgControl* file(std::unique_ptr<T> control, long id, Dialog_controls_builder& builder) {
  if (!control) return nullptr;
  CFitDlgControl* bound = control.get();
  builder.File(std::move(control), bound, id);
  return bound;
}

}  // namespace

CFitDlgControl* build_static_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  Text_kind_context c = context_of(builder);
  c.windowless = builder.GetWindowlessStatics();
  if (d.font) c.font = &*d.font;
  return file(create_static(d, parent, c), d.id, builder);
}

CFitDlgControl* build_edit_box_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  Text_kind_context c = context_of(builder);
  c.run_presentation_operation = [&builder, &d] { builder.RunPresentationCode(d); };
  return file(create_edit_box(d, parent, c), d.id, builder);
}

CFitDlgControl* build_date_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  return file(create_date_field(d, parent, builder.GetDocument()), d.id, builder);
}

// The colour combo: an edit box showing its colour, its tooltip expression
// from the definition's presentation code.
CFitDlgControl* build_colour_combo_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  auto control = std::make_unique<Color_combo_ctrl>();
  const DWORD style = Dialog_controls_builder::style_of(d);
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!control->Create(style, rect, &parent, static_cast<UINT>(d.id))) return nullptr;
  control->SetCreateParams(d.left, d.top, d.right, d.bottom, style, d.caption, static_cast<int>(d.id), &parent);
  control->SetOwnerData(builder.GetDocument());
  control->SetValueExpression(d.value_expression.c_str());
  control->SetTargetExpression(d.target_expression.c_str());
  if (builder.has_interpreter() && !d.presentation_code.empty()) {
    builder.RunPresentationCode(d);
    control->SetToolTipExpression(builder.presentation_text("_ppTooltipExpr"));
  }
  return file(std::move(control), d.id, builder);
}

CFitDlgControl* build_text_editor_kind(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  Text_kind_context c = context_of(builder);
  c.run_presentation_operation = [&builder, &d] { builder.RunPresentationCode(d); };
  std::unique_ptr<CVQEditTextCtrl> control = create_text_editor(d, parent, builder.GetDocument(), c, builder.dialog_name());
  if (control) control->SetServices(list_table_services(builder));
  return file(std::move(control), d.id, builder);
}
