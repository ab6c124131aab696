/*
 * Keeps the one left-button tool choice that the Gantt areas share, and lists the tools for a
 * menu. `choose` accepts just what `entries` currently offers, `evaluate` gives the choice to an
 * area at a press, and `tool_used` drops it after one use unless the tool selects.
 */
#include "spreadsheet/knobs/gantt_tool_choice.h"

#include <algorithm>

#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/tools.h"

namespace {

struct Offered {
  std::int32_t id;
  const char* text;
};

constexpr Offered offered[] = {
    {gantt_tool_id::pointer, "Pointer"},
    {gantt_tool_id::insert_activity, "Insert activity"},
    {gantt_tool_id::link_from_start, "Link activities"},
    {gantt_tool_id::insert_description, "Insert description"},
    {gantt_tool_id::insert_description_range, "Insert description over a range"},
};

}  // namespace

Gantt_tool_choice& Gantt_tool_choice::instance() noexcept {
  static Gantt_tool_choice choice;
  return choice;
}

std::vector<Gantt_tool_entry> Gantt_tool_choice::entries() const {
  CGraphicsManager& graphics = Graph_resources::get_instance().GetGraphicsManager();
  std::vector<Gantt_tool_entry> out;
  for (const Offered& o : offered)
    if (graphics.GetTool(o.id)) out.push_back({o.id, o.text, o.id == chosen()});
  return out;
}

bool Gantt_tool_choice::choose(std::int32_t id) {
  const std::vector<Gantt_tool_entry> all = entries();
  if (std::none_of(all.begin(), all.end(), [&](const Gantt_tool_entry& e) { return e.id == id; })) return false;
  // The pointer is stored as 0, the value that makes `evaluate` answer nothing.
  m_chosen = id == gantt_tool_id::pointer ? 0 : id;
  return true;
}

bool Gantt_tool_choice::evaluate(std::string_view text, variant& out) {
  // On false `out` stays untouched, for a foreign expression as well as for the pointer.
  if (text != expression || m_chosen == 0) return false;
  out = variant(static_cast<int>(m_chosen));
  return true;
}

void Gantt_tool_choice::tool_used(std::int32_t tool_id, std::uint32_t tool_flags) {
  if (m_chosen != 0 && tool_id == m_chosen && !(tool_flags & tool_flag::selects)) reset();
}
