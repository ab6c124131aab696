/*
 * Gives Basic scripts named access to group row attributes and to the operations on grouping
 * criterions, and derives a tree row's group keys. A property name is looked up in group_members,
 * and its position there picks the field that read_number or write_number touches in the wrapped
 * record. The type objects are function-local statics built on first use; gantt_grouping_object
 * wraps a single item for Basic, while register_gantt_grouping_types enters the types and methods
 * in a runtime's registry. A global generation counter, raised by invalidate_groups_attributes,
 * makes attribute records stale.
 */
#include "spreadsheet/knobs/gantt_grouping_types.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/kernel/basic/basic_exeption.h"

using kernel::Property_kind;
using kernel::Property_value;

namespace {

std::atomic<std::uint32_t> g_generation{1};

// The members of "GroupAttributes" in their order, with where each lives.
enum class Member_width { long32, byte8, text };
struct Member {
  const char* name;
  Member_width width;
};
// The position in this table is the member number that the switches below and the text tests in
// get_value and set_value use. Inserting or reordering an entry shifts those numbers: "Label" must
// stay 2, and a text member with another number is taken to be the font name, here 17.
constexpr std::array<Member, 21> group_members{{
    {"BackColor", Member_width::long32},
    {"PictureId", Member_width::long32},
    {"Label", Member_width::text},
    {"Options", Member_width::long32},
    {"PictureMarginLeft", Member_width::long32},
    {"PictureMarginTop", Member_width::long32},
    {"PictureMarginRight", Member_width::long32},
    {"PictureMarginBottom", Member_width::long32},
    {"HeadlineTopMargin", Member_width::long32},
    {"HeadlineHeight", Member_width::long32},
    {"HeadlineBottomMargin", Member_width::long32},
    {"SeparatorLineWidth", Member_width::byte8},
    {"SeparatorLineStyle", Member_width::byte8},
    {"SeparatorLineColor", Member_width::long32},
    {"BorderLineWidth", Member_width::byte8},
    {"BorderLineStyle", Member_width::byte8},
    {"BorderLineColor", Member_width::long32},
    {"FontName", Member_width::text},
    {"FontSize", Member_width::long32},
    {"FontColor", Member_width::long32},
    {"PictureFixedHeight", Member_width::long32},
}};

int member_index(std::string_view name) {
  for (std::size_t i = 0; i < group_members.size(); ++i)
    if (kernel::names_equal(group_members[i].name, name)) return static_cast<int>(i);
  return -1;
}

// The 32-bit and 8-bit fields of the record by member number.
std::int64_t read_number(const Group_attributes& a, int m) {
  // Numbers 2 and 17 are the text members and have no case here, so callers branch on the width
  // first. Unsigned fields go through int32_t: a stored color of 0xFFFFFFFF reads as -1, and
  // writing -1 gives the same bits back.
  switch (m) {
    case 0:
      return static_cast<std::int32_t>(a.back_color);
    case 1:
      return static_cast<std::int32_t>(a.picture_id);
    case 3:
      return static_cast<std::int32_t>(a.options);
    case 4:
      return a.picture_margin_left;
    case 5:
      return a.picture_margin_top;
    case 6:
      return a.picture_margin_right;
    case 7:
      return a.picture_margin_bottom;
    case 8:
      return a.headline_top_margin;
    case 9:
      return a.headline_height;
    case 10:
      return a.headline_bottom_margin;
    case 11:
      return a.separator_line_width;
    case 12:
      return a.separator_line_style;
    case 13:
      return static_cast<std::int32_t>(a.separator_line_color);
    case 14:
      return a.border_line_width;
    case 15:
      return a.border_line_style;
    case 16:
      return static_cast<std::int32_t>(a.border_line_color);
    case 18:
      return a.font_size;
    case 19:
      return static_cast<std::int32_t>(a.font_color);
    case 20:
      return a.picture_fixed_height;
    default:
      return 0;
  }
}

void write_number(Group_attributes& a, int m, std::int32_t v) {
  const auto u = static_cast<std::uint32_t>(v);
  // Used by the four line width and style members: 300 (0x12C) is stored as 0x2C, which is 44, and
  // -1 as 255, with no error reported.
  const auto low = static_cast<std::uint8_t>(u & 0xFF);
  switch (m) {
    case 0:
      a.back_color = u;
      break;
    case 1:
      a.picture_id = v;
      break;
    case 3:
      a.options = u;
      break;
    case 4:
      a.picture_margin_left = v;
      break;
    case 5:
      a.picture_margin_top = v;
      break;
    case 6:
      a.picture_margin_right = v;
      break;
    case 7:
      a.picture_margin_bottom = v;
      break;
    case 8:
      a.headline_top_margin = v;
      break;
    case 9:
      a.headline_height = v;
      break;
    case 10:
      a.headline_bottom_margin = v;
      break;
    case 11:
      a.separator_line_width = low;
      break;
    case 12:
      a.separator_line_style = low;
      break;
    case 13:
      a.separator_line_color = u;
      break;
    case 14:
      a.border_line_width = low;
      break;
    case 15:
      a.border_line_style = low;
      break;
    case 16:
      a.border_line_color = u;
      break;
    case 18:
      a.font_size = v;
      break;
    case 19:
      a.font_color = u;
      break;
    case 20:
      a.picture_fixed_height = v;
      break;
    default:
      break;
  }
}

// The type object persists between calls but the loop runs on each one, so this must be called
// only through group_attributes_type(), whose static reference runs it once; a second run would
// add the members again.
kernel::cType& make_group_attributes_type() {
  static kernel::cType type("GroupAttributes");
  // The byte members are declared i32 too, so scripts see one kind of number and the narrowing is
  // left to write_number.
  for (const Member& m : group_members)
    type.add_property({m.name, m.width == Member_width::text ? Property_kind::string : Property_kind::i32, {}, {}, 0});
  return type;
}

// The operations of "GanttGroupingCriterions".
kernel::iGantt_grouping_criterions& criterions(kernel::cItem& item) {
  // The script methods receive a plain cItem, so the cast checks at run time that the item has
  // these operations; an item without them raises a type mismatch.
  auto* c = dynamic_cast<kernel::iGantt_grouping_criterions*>(&item);
  if (!c) throw basic_exeption(basic_error::type_mismatch, "not a GanttGroupingCriterions item");
  return *c;
}

// Counts arguments from 0. A missing or empty one raises an error that names the parameter, so an
// omitted criterion number is not passed on as some number.
std::int32_t argument(std::span<basic_value> args, std::size_t n, const char* what) {
  if (n >= args.size() || args[n].is_empty())
    throw basic_exeption(basic_error::bad_arguments, std::string("missing argument ") + what);
  return static_cast<std::int32_t>(args[n].to_long());
}

std::shared_ptr<const kernel::Basic_script_type> criterions_script_type() {
  static const std::shared_ptr<const kernel::Basic_script_type> type = [] {
    auto t = std::make_shared<kernel::Basic_script_type>(gantt_grouping_criterions_type());
    t->add_method("ClearAllExceptions", [](kernel::cItem& item, std::span<basic_value>) {
      criterions(item).clear_all_exceptions();
      return basic_value();
    });
    t->add_method("ClearExceptions", [](kernel::cItem& item, std::span<basic_value> args) {
      criterions(item).clear_exceptions(argument(args, 0, "criterionNo"));
      return basic_value();
    });
    t->add_method("SetRibbonColumnOrigin", [](kernel::cItem& item, std::span<basic_value> args) {
      criterions(item).set_ribbon_column_origin(argument(args, 0, "criterionNo"), argument(args, 1, "origin"));
      return basic_value();
    });
    t->add_method("GetTreeDepth", [](kernel::cItem& item, std::span<basic_value>) {
      return basic_value::from_int(criterions(item).tree_depth());
    });
    t->add_method("GetCriterionDepth", [](kernel::cItem& item, std::span<basic_value> args) {
      return basic_value::from_int(criterions(item).criterion_depth(argument(args, 0, "criterionNo")));
    });
    return t;
  }();
  return type;
}

std::shared_ptr<const kernel::Basic_script_type> plain_script_type(const kernel::cType& type) {
  return std::make_shared<kernel::Basic_script_type>(type);
}

}  // namespace

std::uint32_t group_attributes_generation() noexcept { return g_generation.load(std::memory_order_acquire); }

// One increment outdates the records without visiting them: a record stamped 1 stops matching once
// the counter is 2, until mark_current stamps it again.
void invalidate_groups_attributes() noexcept { g_generation.fetch_add(1, std::memory_order_acq_rel); }

const kernel::cType& group_attributes_type() {
  static const kernel::cType& type = make_group_attributes_type();
  return type;
}

const kernel::cType& gantt_groups_attributes_type() {
  static const kernel::cType type("GanttGroupsAttributes");
  return type;
}

const kernel::cType& gantt_grouping_criterions_type() {
  static const kernel::cType type(kernel::iGantt_grouping_criterions::type_name);
  return type;
}

// Keeps only the address of the record, so the record must outlive the item, and a write through
// the item shows in the caller's record at once.
iGroup_attributes::iGroup_attributes(Group_attributes& attributes)
    : kernel::cItem(group_attributes_type()), m_attributes(&attributes) {}

bool iGroup_attributes::get_value(std::string_view property, Property_value& out) const {
  const int m = member_index(property);
  if (m < 0) return false;
  if (group_members[static_cast<std::size_t>(m)].width == Member_width::text)
    out = Property_value(m == 2 ? m_attributes->label : m_attributes->font_name);
  else
    out = Property_value(static_cast<std::int32_t>(read_number(*m_attributes, m)));
  return true;
}

bool iGroup_attributes::set_value(std::string_view property, const Property_value& value) {
  const int m = member_index(property);
  if (m < 0) return false;
  if (group_members[static_cast<std::size_t>(m)].width == Member_width::text) {
    // A value that holds no string is refused before the record is touched, so a failed set leaves
    // the old text in place. The number path below keeps the same rule.
    const auto text = value.as_string();
    if (!text) return false;
    (m == 2 ? m_attributes->label : m_attributes->font_name) = std::string(*text);
    return true;
  }
  const std::int32_t* v = value.as_i32();
  if (!v) return false;
  write_number(*m_attributes, m, *v);
  return true;
}

// An item made on a type object other than the shared one gets null from gantt_grouping_object,
// which compares type addresses and not names.
iGantt_groups_attributes::iGantt_groups_attributes(const kernel::cType* type)
    : kernel::cItem(type ? *type : gantt_groups_attributes_type()) {}

basic_object_ref gantt_grouping_object(kernel::cItem& item) {
  const kernel::cType* type = &item.GetType();
  if (type == &gantt_grouping_criterions_type())
    return std::make_shared<kernel::Basic_script_item>(criterions_script_type(), item);
  if (type == &group_attributes_type()) {
    static const auto t = plain_script_type(group_attributes_type());
    return std::make_shared<kernel::Basic_script_item>(t, item);
  }
  if (type == &gantt_groups_attributes_type()) {
    static const auto t = plain_script_type(gantt_groups_attributes_type());
    return std::make_shared<kernel::Basic_script_item>(t, item);
  }
  return nullptr;
}

void activate_gantt_grouping_types() {
  kernel::iGantt_grouping_criterions::register_type_object(&gantt_grouping_criterions_type());
}

void register_gantt_grouping_types(kernel::Basic_script_types& types) {
  activate_gantt_grouping_types();
  types.register_type(group_attributes_type());
  types.register_type(gantt_groups_attributes_type());
  // The registry is given only the type object, so the criterion methods are added to its entry by
  // name. They are the same functions that gantt_grouping_object offers, so a method added in
  // criterions_script_type reaches both.
  kernel::Basic_script_type& c = types.register_type(gantt_grouping_criterions_type());
  for (const std::string& name : criterions_script_type()->method_names())
    c.add_method(name, *criterions_script_type()->find_method(name));
}

bool tree_row_grouping(const kernel::iData_set& set, const kernel::Tree_data_item& row, Row_grouping& out) {
  // Cleared first, so a row in no group leaves out empty and not with the keys of an earlier row.
  out = Row_grouping{};
  const std::vector<kernel::Group_record>& groups = set.groups();
  std::vector<const std::string*> path;
  // the parent chain, bounded by the number of records against a loop
  for (int g = row.group; g >= 0 && static_cast<std::size_t>(g) < groups.size() && path.size() <= groups.size();
       g = groups[static_cast<std::size_t>(g)].parent)
    path.push_back(&groups[static_cast<std::size_t>(g)].value);
  if (path.empty()) return false;
  // The walk went from the row's own group outwards, while the keys run the other way. For a group
  // "B" whose parent is "A", path holds B, A and becomes A, B, giving counts 1 and 2. When the
  // nesting is deeper than group_key_slots, the innermost levels are the ones dropped.
  std::reverse(path.begin(), path.end());
  // the outermost levels, as many as a row record holds
  const std::size_t n = std::min(path.size(), group_key_slots);
  for (std::size_t i = 0; i < n; ++i) {
    out.keys.emplace_back(Cell_value::of_string(*path[i]));
    out.counts.push_back(static_cast<std::uint8_t>(i + 1));
  }
  return true;
}
