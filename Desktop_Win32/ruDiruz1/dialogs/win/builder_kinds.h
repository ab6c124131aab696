#pragma once
// The builder's kinds: a control definition's kind code names the routine
// that makes its control. A routine creates its window as a child of
// `parent` at the definition's rectangle (already placed and scaled, in the
// parent's client pixels) with the definition's id, files it with
// `builder.File(...)` and answers its bound part (the builder then applies
// the common properties), or null when it makes no bound control. The
// presentation variables the control's code set are read through
// `builder.presentation_text/_int/_bool("_pp...")`.
//
// A new kind is one line in the list below and the routine in its own file
// (dialogs/builder_kinds_NAME.cpp). A code without a routine yields no
// control. Kinds of folders above this one are put in at start-up with
// register_builder_kind: 10, the report preview, and 55, the report layout
// editor (reports/win).

class CWnd;
class CFitDlgControl;
class Dialog_controls_builder;
struct Control_definition;
struct Combo_table_services;
namespace kernel {
class qItem;
class qStore;
}  // namespace kernel

// The stored grid definition ("GridType") item of a number, in any layer; null for none.
[[nodiscard]] kernel::qItem* find_grid_type_item(kernel::qStore& store, int number);

// What the drop-down tables of the builder's controls work with: the
// spreadsheet kind's services when the builder has them, else the
// document's store and Basic.
[[nodiscard]] Combo_table_services list_table_services(Dialog_controls_builder& builder);

using Builder_kind_routine = CFitDlgControl* (*)(const Control_definition& definition, CWnd& parent,
                                                 Dialog_controls_builder& builder);

// The routines, one line each: X(kind code, routine).
CFitDlgControl* build_spreadsheet_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_static_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_edit_box_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_date_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_colour_field_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_colour_combo_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_picture_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_palette_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_text_editor_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_button_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_combo_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_value_combo_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_choice_combo_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_group_frame_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_splitter_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_entity_grid_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_drawing_control_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_mouse_zoomer_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_data_grid_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_context_toolbar_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_sheet_grid_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_icon_set_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_web_view_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_ole_control_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_xy_entity_grid_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);
CFitDlgControl* build_nothing_kind(const Control_definition&, CWnd&, Dialog_controls_builder&);

#define KAVRA_BUILDER_KINDS(X)          \
  X(104, build_spreadsheet_kind)        \
  X(2, build_entity_grid_kind)          \
  X(100, build_data_grid_kind)          \
  X(62, build_sheet_grid_kind)          \
  X(0, build_static_kind)               \
  X(54, build_static_kind)              \
  X(1, build_edit_box_kind)             \
  /* statics, edits, buttons, combos */ \
  X(3, build_button_kind)               \
  X(4, build_button_kind)               \
  X(5, build_button_kind)               \
  X(52, build_button_kind)              \
  X(6, build_combo_kind)                \
  X(101, build_value_combo_kind)        \
  X(102, build_choice_combo_kind)       \
  X(15, build_date_kind)                \
  X(43, build_colour_field_kind)        \
  X(44, build_colour_combo_kind)        \
  X(53, build_picture_kind)             \
  X(17, build_palette_kind)             \
  X(40, build_text_editor_kind)         \
  /* frames, splitters */               \
  X(7, build_group_frame_kind)          \
  X(20, build_splitter_kind)            \
  X(21, build_splitter_kind)            \
  /* drawing controls */                \
  X(50, build_drawing_control_kind)     \
  X(51, build_drawing_control_kind)     \
  X(60, build_drawing_control_kind)     \
  X(42, build_mouse_zoomer_kind)        \
  X(8, build_xy_entity_grid_kind)       \
  /* the views of items */             \
  X(45, build_icon_set_kind)            \
  X(11, build_web_view_kind)            \
  X(18, build_ole_control_kind)         \
  X(61, build_nothing_kind)             \
  X(300, build_context_toolbar_kind)

// The routine of a kind code; null when none is built.
[[nodiscard]] Builder_kind_routine find_builder_kind(int kind) noexcept;
// Puts a routine for a kind (a test's, or a kind the program adds at run
// time); answers the one it replaced.
Builder_kind_routine register_builder_kind(int kind, Builder_kind_routine routine) noexcept;
