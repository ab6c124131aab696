/*
 * Turns a kernel type, or one of its members, into name and value rows for a numbered built-in
 * page. builtin_type_page_rows looks the member up and answers the attribute pages and the page of
 * a single method itself. Otherwise definition_type_of picks the type to show and type_rows writes
 * out its definition. Page numbers are negative and tie the switches together, so a new page needs
 * its number in the caption switch as well as in the row switch that serves it.
 */
#include "dialogs/type_page_content.h"

#include <cstdio>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"

namespace {

// The longest result, "0x" with eight digits and the ending null, takes 11 of the 16 chars. 258
// becomes "0x102".
std::string hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", value);
  return text;
}

// Item references and collections also name their target; an empty target_type reads as "any
// type", so the text never ends at "of".
std::string kind_text(const kernel::qType& type, std::size_t index) {
  const kernel::Property_def& def = type.property(index);
  std::string text(kernel::kind_name(def.kind));
  if (def.kind == kernel::Property_kind::item_ref || def.kind == kernel::Property_kind::collection)
    text += " of " + (def.target_type.empty() ? std::string("any type") : def.target_type);
  return text;
}

// Letters are appended in a fixed order, so a page flagged sheet and permanent gives "SP". With
// none of the four flags set the result is "-", which keeps the end of the page's row from being
// blank.
std::string marks_text(const kernel::SUserPageInfo& page) {
  std::string marks;
  if (page.sheet) marks += "S";
  if (page.explorer) marks += "E";
  if (page.exact_item) marks += "X";
  if (page.permanent) marks += "P";
  return marks.empty() ? "-" : marks;
}

// Appends to rows and leaves what is already there. A page number without a case, such as -2,
// appends nothing.
void type_rows(std::int32_t page_id, const kernel::qStore& store, const kernel::qType& type, Page_rows& rows) {
  switch (page_id) {
    case -3:
    case -7:
      rows.emplace_back("Name", type.GetName());
      rows.emplace_back("Id", std::to_string(type.GetId()));
      rows.emplace_back("Base type", type.GetParent() ? type.GetParent()->GetName() : std::string());
      if (page_id == -7) {
        rows.emplace_back("Flags", hex(type.GetTypeFlags()));
        rows.emplace_back("Next instance", std::to_string(type.GetInstanceId()));
      }
      break;
    case -8:
      // Inherited properties take the lowest indexes: with own_property_begin() at 3, indexes 0 to
      // 2 get the "(inherited)" mark and 3 is the type's first own property.
      for (std::size_t p = 0; p < type.property_count(); ++p)
        rows.emplace_back(type.property(p).name,
                          kind_text(type, p) + (p < type.own_property_begin() ? " (inherited)" : std::string()));
      break;
    case -12: {
      // Levels count upwards from the direct parent, so "Base 2" is the grandparent. A root type
      // gets no base rows.
      int level = 1;
      for (const kernel::qType* t = type.GetParent(); t; t = t->GetParent(), ++level)
        rows.emplace_back("Base " + std::to_string(level), t->GetName());
      // The parent pointer itself is compared, so direct children are listed and grandchildren are
      // not.
      for (const kernel::qType* t : store.resources().types())
        if (t->GetParent() == &type) rows.emplace_back("Derived", t->GetName());
      break;
    }
    case -22:
      rows.emplace_back("Icon expression", type.GetIconExpression());
      break;
    case -26:
      for (int p = 0; p < type.GetPagesCount(); ++p) {
        const kernel::SUserPageInfo& page = *type.GetPageInfoFromPos(p);
        rows.emplace_back(page.name, "page " + std::to_string(page.page_id) + ", definition " +
                                         std::to_string(page.definition_id) + ", order " + std::to_string(page.order) +
                                         ", " + marks_text(page));
      }
      break;
    case -27:
      // The walk starts at the type itself, so its own methods come before inherited ones. A name
      // defined at two levels gives two rows.
      for (const kernel::qType* t = &type; t; t = t->GetParent())
        for (const kernel::Method_def& m : t->methods())
          rows.emplace_back(m.name, m.procedure + (m.module.empty() ? std::string() : " in " + m.module));
      break;
    default:
      break;
  }
}

}  // namespace

std::string builtin_type_page_caption(std::int32_t page_id) {
  switch (page_id) {
    case -2:
      return "Attribute (old)";
    case -3:
      return "Definition (old)";
    case -4:
      return "Default (old)";
    case -6:
      return "Target (old)";
    case -11:
      return "Flags (old)";
    case -7:
      return "General";
    case -8:
      return "Attributes";
    case -12:
      return "Inheritance";
    case -22:
      return "Icon";
    case -26:
      return "Pages";
    case -27:
      return "Methods";
    default:
      return {};
  }
}

const kernel::qType* definition_type_of(const kernel::qType& type, std::string_view member) {
  long kind = 0, index = -1;
  if (!type.Lookup(member, kind, index)) return &type;
  if (kind == kernel::member_kind::attribute) {
    const std::uint32_t k = type.GetAttributeKind(static_cast<std::size_t>(index));
    // Kind codes outside 258 to 260 show the type that has the attribute: 257 answers the type
    // itself, 259 goes on to target_of.
    if (k < 258 || k > 260) return &type;
    return type.target_of(static_cast<std::size_t>(index));
  }
  if (kind == kernel::member_kind::base_type) {
    const kernel::qType* t = &type;
    // The index is the number of steps up: 0 gives the type itself, 2 its grandparent. An index
    // beyond the root ends the loop with null.
    for (long up = 0; t && up < index; ++up) t = t->GetParent();
    return t;
  }
  return &type;
}

Page_rows builtin_type_page_rows(std::int32_t page_id, const kernel::qStore& store, const kernel::qType& type,
                                 std::string_view member) {
  Page_rows rows;
  long kind = 0, index = -1;
  const bool found = type.Lookup(member, kind, index);
  if (found && kind == kernel::member_kind::attribute) {
    const auto p = static_cast<std::size_t>(index);
    const kernel::Property_def& def = type.property(p);
    switch (page_id) {
      case -2:
        rows.emplace_back("Name", def.name);
        rows.emplace_back("Kind", kind_text(type, p));
        return rows;
      case -4:
        rows.emplace_back("Default", kernel::to_display_text(def.default_value));
        return rows;
      case -6:
        rows.emplace_back("Target type", def.target_type);
        return rows;
      case -11:
        rows.emplace_back("Flags", hex(def.flags));
        return rows;
      default:
        // The remaining pages of an attribute go on to the general path below: page -7 of a
        // reference attribute shows the General rows of the referenced type, not of the attribute.
        break;
    }
  }
  if (found && kind == kernel::member_kind::method && page_id == -27) {
    // Finds the method by counting along the parent chain, own methods first, so the index from
    // Lookup must follow the same order. With two own methods, index 3 is the parent's second. The
    // counter steps on for each method passed, so no more than one can match.
    long m = 0;
    for (const kernel::qType* t = &type; t; t = t->GetParent())
      for (const kernel::Method_def& def : t->methods())
        if (m++ == index) {
          rows.emplace_back("Name", def.name);
          rows.emplace_back("Procedure", def.procedure);
          rows.emplace_back("Module", def.module);
        }
    return rows;
  }
  // definition_type_of repeats the lookup and may answer null; the page then has no rows.
  if (const kernel::qType* shown = definition_type_of(type, member)) type_rows(page_id, store, *shown, rows);
  return rows;
}
