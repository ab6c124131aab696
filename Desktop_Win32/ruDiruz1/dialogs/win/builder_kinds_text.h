#pragma once
// The builder's routines for the controls a user reads and types into:
// static texts (kinds 0 and 54), edit boxes (kind 1), date fields (kind 15)
// and the multi-line text control (kind 40), each made from its control
// definition as a child of the dialog's window.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "controls/edit/text_control_rules.h"

class CWnd;
class CFitDlgControl;
class Dialog_controls_builder;
class CVQStatic;
class CVQEditBoxCtrl;
class Date_combo_ctrl;
class CVQEditTextCtrl;
class iStore_document;
class Windowless_statics;
struct Control_definition;

// What the routines take from the builder.
struct Text_kind_context {
  // The presentation variables the control's code left ("_pp..."); without
  // them the definition's own properties of those names are read.
  std::function<std::string(std::string_view)> presentation_text;
  std::function<std::int32_t(std::string_view)> presentation_int;
  // The definition's font record (kind 54); null when it has none.
  const static_rules::Font_record* font = nullptr;
  // The dialog font's height in pixels; 0: the parent window's font.
  int dialog_font_height = 0;
  // Runs the presentation operation of the member the box shows before its
  // keys are read; none: nothing runs.
  std::function<void()> run_presentation_operation;
  // Where statics that need no window of their own are drawn (plain kind 0
  // without a mnemonic); null: every static gets a window.
  Windowless_statics* windowless = nullptr;
};

// A static text: right-aligned (flag 0x10) or centred (0x8), a "VQStatic"
// window painted in its font record's font for kind 54, a standard static
// otherwise, or drawn by the parent (context.windowless) when it needs no
// window; its caption is the value expression. Null when it could not be made.
std::unique_ptr<CVQStatic> create_static(const Control_definition& definition, CWnd& parent,
                                         const Text_kind_context& context);
// An edit box: one line or several by its height, its target expression,
// display format, default action and password mode, and last its value
// expression. Null when no window was made.
std::unique_ptr<CVQEditBoxCtrl> create_edit_box(const Control_definition& definition, CWnd& parent,
                                                const Text_kind_context& context);

// A date field (kind 15): an edit box in the builder's style with its
// calendar, owned by the document, its target and then its value
// expression. Null when no window was made.
std::unique_ptr<Date_combo_ctrl> create_date_field(const Control_definition& definition, CWnd& parent,
                                                   iStore_document* document);

// The bits of a text editor's option words (A, then B).
namespace text_option {
inline constexpr std::uint16_t want_tab = 0x1, syntax_colouring = 0x2, tracking = 0x8, margin = 0x10,
                               command_window = 0x20;
inline constexpr std::uint32_t single_line = 0x1, word_wrap = 0x2, diff_side = 0x10, line_numbers = 0x20;
}  // namespace text_option

// The side of a difference panel the next paired editor takes (1, 2, 1, ...).
int next_diff_panel_side() noexcept;

// The multi-line text control (kind 40) over the editor engine: it takes its
// option words (Tab, colouring, tracking, single line, wrap, a side of a
// difference panel), the workspace name, the document, its statement strings
// (the target, else the value expression, commits), its value expression,
// then the presentation code's default action. Null when no window was made.
std::unique_ptr<CVQEditTextCtrl> create_text_editor(const Control_definition& definition, CWnd& parent,
                                                    iStore_document* document, const Text_kind_context& context,
                                                    const std::string& workspace_name);

// The builder's routines (dialogs/win/builder_kinds.h): the control made from the
// builder's presentation variables, filed with the builder.
CFitDlgControl* build_static_kind(const Control_definition& definition, CWnd& parent, Dialog_controls_builder& builder);
CFitDlgControl* build_edit_box_kind(const Control_definition& definition, CWnd& parent,
                                    Dialog_controls_builder& builder);
CFitDlgControl* build_date_kind(const Control_definition& definition, CWnd& parent, Dialog_controls_builder& builder);
CFitDlgControl* build_text_editor_kind(const Control_definition& definition, CWnd& parent,
                                       Dialog_controls_builder& builder);
