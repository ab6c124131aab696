/*
 * Generates the label and editor elements of a page from the properties of a type, using Basic
 * both to place them and to help choose the editor. generate_page_controls asks the host for the
 * page's area, first tab number and item, then walks the properties and has
 * create_property_editor_element make each editor. That method resets the Basic presentation
 * variables and runs the property's presentation operation before choose_editor_element_kind reads
 * them, so this order matters. The elements end up in the "Controls" collection, and the type's id
 * goes to the page item's EntityType, from which build_designed_page later finds the type.
 */
#include "dialogs/page_wizard.h"

#include "dialogs/definition_walk.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

namespace {

Page_wizard_host_finder g_finder = nullptr;

constexpr std::int32_t label_kind = 0;
constexpr std::int32_t edit_kind = 1, grid_kind = 2, button_kind = 3, combo_kind = 6, date_kind = 15;
// An editor starts 107 to the right of its label, the label's 100 plus a gap of 7, and ends at
// 207, which leaves 57 free before the next column at 264.
constexpr std::int32_t column_width = 264, label_width = 100, editor_offset = 107, margin = 7;

bool shows_in_grid(const kernel::Property_def& p) { return p.kind == kernel::Property_kind::collection; }

// The property of a referred type that names its items: "Name" when it has one, else its first.
const kernel::Property_def* naming_property(const kernel::qType& type) {
  // A negative index means the type has no such property. A type with no properties at all gives
  // null, and the caller then falls back to a combo.
  const long index = type.get_property_index("Name");
  if (index >= 0) return &type.property(static_cast<std::size_t>(index));
  return type.property_count() > 0 ? &type.property(0) : nullptr;
}

basic_value self_of(Viz_interpreter& basic, kernel::qItem& item) {
  Basic_object_binder* binder = basic.object_binder();
  basic_object_ref object = binder ? binder->bind(item) : nullptr;
  return basic_value::from_object(std::move(object));
}

void set_int(kernel::qItem& item, const char* name, std::int32_t value) {
  item.store().set_property(item, name, kernel::Property_value(value));
}
void set_text(kernel::qItem& item, const char* name, const std::string& value) {
  item.store().set_property(item, name, kernel::Property_value(value));
}

// The member's presentation operation, which may set presentation variables.
void run_presentation_operation(Viz_interpreter& basic, const kernel::qType& type, std::size_t property) {
  // Goes from property name to attribute index, from there to the operation's key, its method and
  // the method's procedure; a gap anywhere in this chain means nothing runs. The key uses the
  // index found by Lookup, not the position passed in.
  long kind = 0, index = 0;
  if (!type.Lookup(type.property(property).name, kind, index) || kind != kernel::member_kind::attribute) return;
  const std::string* method = type.FindOperation(kernel::qType::presentation_key(static_cast<std::size_t>(index)));
  const kernel::Method_def* def = method ? type.find_method(*method) : nullptr;
  if (def && !def->procedure.empty()) basic.EvaluateCode(def->procedure);
}

}  // namespace

void set_page_wizard_host_finder(Page_wizard_host_finder finder) noexcept { g_finder = finder; }
Page_wizard_host* find_page_wizard_host(CDrawArea* area) { return g_finder && area ? g_finder(area) : nullptr; }

std::string page_wizard_placement(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy) {
  return "self.x=" + std::to_string(x) + ":self.y=" + std::to_string(y) + ":self.cx=" + std::to_string(cx) +
         ":self.cy=" + std::to_string(cy);
}

// The property's own kind decides first, and the presentation variables count only for what is
// left. Source and destination must come in filled, since just the reference case replaces the
// source.
void choose_editor_element_kind(iStore_document& document, const kernel::qType& type, std::size_t property,
                                Page_editor_choice& choice) {
  const kernel::Property_def& p = type.property(property);
  choice.read_only = 0;
  if (shows_in_grid(p)) {
    choice.kind = grid_kind;
    return;
  }
  if (p.kind == kernel::Property_kind::item_ref) {
    const kernel::qStore* store = document.document_store();
    const kernel::qType* target = store && !p.target_type.empty() ? store->resources().find_type(p.target_type) : nullptr;
    const kernel::Property_def* naming = target ? naming_property(*target) : nullptr;
    if (naming) {
      // a reference to items of one type shows their name, read only
      choice.kind = edit_kind;
      // For a property Customer whose type has a Name this gives "self.Customer.Name". The
      // read-only mark keeps designed_page_definition from taking that expression as the write
      // target as well.
      choice.source = "self." + p.name + "." + naming->name;
      choice.read_only = 1;
    } else {
      choice.kind = combo_kind;
    }
    return;
  }
  if (p.kind == kernel::Property_kind::date) {
    choice.kind = date_kind;
    return;
  }
  Viz_interpreter* basic = document.basic_interpreter();
  // _ppCollection holds what the last presentation operation left there, so the answer fits this
  // property only if its operation has just run.
  choice.kind = basic && !presentation_text(*basic, "_ppCollection").empty() ? combo_kind : edit_kind;
}

kernel::qItem* create_property_editor_element(iStore_document& document, kernel::qCollection* collection,
                                              const kernel::qType& type, std::size_t property) {
  if (!collection || property >= type.property_count()) return nullptr;
  const kernel::Property_def& p = type.property(property);
  if (p.kind == kernel::Property_kind::binary || p.kind == kernel::Property_kind::empty) return nullptr;
  if (Viz_interpreter* basic = document.basic_interpreter()) {
    // Without the reset, a _ppCollection set for an earlier property would turn this one into a
    // combo too. All of this runs before the element is created, so a Basic error here leaves no
    // half-filled editor behind.
    if (basic->runtime().find_or_load_procedure("_ppReset")) basic->EvaluateCode("_ppReset");
    run_presentation_operation(*basic, type, property);
  }
  kernel::qItem* element = collection->CreateNewElement();
  if (!element) return nullptr;
  const bool grid = shows_in_grid(p);
  // Starting placement for an element added by itself; generate_page_controls overwrites it with
  // the position in the column.
  set_int(*element, "x", 10);
  set_int(*element, "y", 10);
  set_int(*element, "cx", 100);
  set_int(*element, "cy", grid ? 100 : 20);
  Page_editor_choice choice;
  choice.source = choice.destination = "self." + p.name;
  choose_editor_element_kind(document, type, property, choice);
  set_text(*element, "ControlName", p.name);
  set_int(*element, "Kind", choice.kind);
  set_int(*element, "ReadOnly", choice.read_only);
  set_text(*element, "SourceData", choice.source);
  if (choice.kind == button_kind || choice.kind == 4)
    set_text(*element, "DestData", choice.destination + "=1;" + choice.destination + "=0");
  // the store keeps no presentation type of a property
  set_int(*element, "PresentationType", 0);
  return element;
}

void generate_page_controls(Page_wizard_host& host, iStore_document& document, const kernel::qType& type,
                            std::int32_t page_id) {
  Page_wizard_cell cell;
  host.GetLongData(page_wizard_data::page_area, cell);
  const Vu_rect area = cell.area;
  // The cell is cleared before each question so that no earlier answer carries over. The number is
  // preset to 1, which stays the first tab number if the host does not answer.
  cell = Page_wizard_cell{};
  cell.number = 1;
  host.GetLongData(page_wizard_data::first_tab, cell);
  std::int32_t tab = cell.number;
  cell = Page_wizard_cell{};
  host.GetLongData(page_wizard_data::page_item, cell);
  kernel::qCollection* collection = cell.item ? cell.item->get_collection("Controls") : nullptr;
  Viz_interpreter* basic = document.basic_interpreter();
  if (!collection || !basic) return;
  // the design remembers the type its page is for
  if (cell.item->GetType().get_property_index("EntityType") >= 0) set_int(*cell.item, "EntityType", type.GetId());
  std::int32_t x = margin, y = margin;
  for (std::size_t p = 0; p < type.property_count(); ++p) {
    // Only the top of a row is checked, so the last one may reach below the area. With a height of
    // 200 and rows of 20, tops run 7, 27 to 187; the next would be 207 and moves to the column at
    // x = 271.
    if (y > area.height()) {
      y = margin;
      x += column_width;
    }
    const kernel::Property_def& property = type.property(p);
    if ((property.flags & kernel::property_flag::on_pages) == 0) continue;
    kernel::qItem* label = collection->CreateNewElement();
    if (!label) return;
    // The statements run with self bound to the new label, so the assignments to self.x and the
    // rest land on that element.
    basic->EvaluateCode(page_wizard_placement(x, y, label_width, 15), self_of(*basic, *label));
    set_text(*label, "ControlName", property.name);
    set_int(*label, "Kind", label_kind);
    set_int(*label, "PId", page_id);
    set_int(*label, "TabOrder", tab++);
    kernel::qItem* editor = create_property_editor_element(document, collection, type, p);
    // a property without an editor leaves its row to the next label
    if (!editor) continue;
    set_int(*editor, "PId", page_id);
    // The editor takes the number after its label's, and tab moves on only once the editor is
    // placed: the first property gets 1 and 2, the second 3 and 4.
    set_int(*editor, "TabOrder", tab);
    const std::int32_t height = shows_in_grid(property) ? 100 : 20;
    basic->EvaluateCode(page_wizard_placement(x + editor_offset, y, label_width, height), self_of(*basic, *editor));
    ++tab;
    y += height;
  }
}
