#pragma once
// The UI storage of a store: the dialog and page definitions its layers
// carry, each a list of control definitions whose captions, values, targets,
// states and presentation code are Basic texts.
//
// The UI storage (`CUIStorage`, `q_store.ui_storage()`): the dialog and page definitions of each
// layer (`CDialogDef` with its `CControlDef`s, 96-dpi places, Basic captions, values, targets,
// states and presentation code, "_pp" texts) and the controls a layer adds to another's dialog,
// found by id or name, layer 0 first.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/grid_type_def.h"

namespace kernel {

class qItem;

// Where one edge of a control sits: an offset (96-dpi pixels) from a share
// of the parent's size, from the parent (anchor 0) or another control.
struct Edge_placement {
  std::int16_t offset = 0;
  std::uint16_t percent = 0;
  std::int32_t anchor = 0;
  bool operator==(const Edge_placement&) const = default;
};

struct Def_rect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The font of a static that paints itself (kind 54).
struct Control_font {
  std::uint32_t style = 0;   // 1 bold, 2 italic, 4 underline, 8 strike-out
  std::uint32_t colour = 0;  // 0x00BBGGRR
  std::uint8_t size = 8;     // points
  std::string face;
  bool operator==(const Control_font&) const = default;
};

// The options record of a text editor (kind 40): word A (bit 0 wants Tab,
// 1 syntax colouring, 3 tracking, 4 option value, 5 read-only) and word B
// (bit 0 single line, 1 word wrap, 4 a side of a difference panel, 5 margin).
struct Text_control_options {
  std::uint16_t a = 1;
  std::uint32_t b = 0;
  bool operator==(const Text_control_options&) const = default;
};

struct CControlDef {
  std::int32_t id = 0;
  std::uint32_t data_type_id = 0;
  std::int16_t kind = 0;  // -1: yields no control
  std::int16_t x = 0, y = 0, width = 0, height = 0;  // 96-dpi pixels
  std::int32_t master_id = 0;
  std::uint32_t flags = 0;
  Edge_placement left, right, top, bottom;
  std::int32_t user_value = 0;
  std::int32_t grid_type_item = 0;
  std::string name;  // Basic finds the control by it ("GetControl"); empty for none
  std::string caption;
  std::string value_expression;
  std::string target_expression;
  std::string state_expression;
  std::string presentation_code;
  // Named texts of the kind ("_ppSheetCaption", ...), in stored order.
  std::vector<std::pair<std::string, std::string>> properties;
  std::optional<Control_font> font;
  std::optional<Text_control_options> text_options;

  [[nodiscard]] Def_rect GetRect() const noexcept { return {x, y, x + width, y + height}; }
  bool operator==(const CControlDef&) const = default;
};

struct CDialogDef {
  std::int32_t id = 0;
  std::string name;
  std::int16_t width = 0, height = 0;  // 96-dpi pixels
  std::int16_t fixed_height = 0;
  std::int32_t entity_type_id = 0;
  std::int32_t icon_id = 0;
  std::int16_t min_width = 0, min_height = 0;
  std::uint8_t arrange_mode = 0;
  std::string presentation_code;  // sets "_ppPageInitCode", "_ppPageSetActive", ...
  std::vector<CControlDef> controls;
  std::uint32_t origin = 0;  // the layer that carries it

  bool operator==(const CDialogDef&) const = default;
};

class CUIStorage {
public:
  // The definition of the id or name (names ignore ASCII case); layer 0
  // wins over the base repositories. Null when none.
  [[nodiscard]] const CDialogDef* GetDialogDef(std::int32_t id) const noexcept;
  [[nodiscard]] const CDialogDef* GetDialogDef(std::string_view name) const noexcept;
  // Controls other definitions add to the dialog, in the order added.
  [[nodiscard]] std::vector<const CControlDef*> GetExtraControls(std::int32_t dialog_id) const;

  // Adds or replaces (same id and layer) a definition; false, with why,
  // when its id is 0 or its name is empty or taken in the layer by another id.
  bool put(CDialogDef definition, std::string* why = nullptr);
  void add_extra_control(std::int32_t dialog_id, CControlDef control, std::uint32_t origin);
  // Names the control of that id in the layer's definition of the dialog
  // (or among the controls the layer adds to it); false when there is none.
  bool set_control_name(std::int32_t dialog_id, std::uint32_t origin, std::int32_t control_id, bool extra,
                        std::string name);
  // Definitions of a layer in the order put.
  [[nodiscard]] std::vector<const CDialogDef*> of_layer(std::uint32_t origin) const;
  [[nodiscard]] std::vector<std::pair<std::int32_t, const CControlDef*>> extra_of_layer(std::uint32_t origin) const;
  [[nodiscard]] bool empty() const noexcept { return m_dialogs.empty() && m_extra.empty(); }
  void clear_layer(std::uint32_t origin);

  // The grid-type definitions: one per definition item (its number) and
  // context-settings name ("" the item's own); null when none. They live as
  // long as the storage.
  [[nodiscard]] CGridTypeDef* findGridTypeDef(std::int32_t grid_type_id, std::string_view context_name) const noexcept;
  CGridTypeDef& add_grid_type_def(std::unique_ptr<CGridTypeDef> definition);
  // The item's own definition, bound to it when first asked.
  CGridTypeDef& grid_type_def_for(const qItem& grid_type);

private:
  struct Extra {
    std::int32_t dialog_id;
    std::uint32_t origin;
    CControlDef control;
  };
  std::vector<std::unique_ptr<CDialogDef>> m_dialogs;
  std::vector<Extra> m_extra;
  std::vector<std::unique_ptr<CGridTypeDef>> m_grid_types;
};

}  // namespace kernel
