/*
 * Mirrors the stored columns of a settings item and writes column changes back as Basic statements
 * through the runner it was given. A grid column number leads through m_shown to a column Id,
 * through m_mirrors to the mirror, and from there to the stored item. Both tables are filled only
 * by RebuildMirrors, so after a change of order or visibility they keep the old numbering until it
 * runs again.
 */
#include "grids/entity/grid_settings_remote.h"

#include <algorithm>
#include <utility>

#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/object_model/q_type.h"

std::int32_t CEIFColumnRC::GetId() const { return static_cast<std::int32_t>(m_item->GetId().number); }

std::string CEIFColumnRC::width_statement(int width) { return "self.Width = " + std::to_string(width); }
std::string CEIFColumnRC::visible_statement() { return "self.Visible = 0"; }
std::string CEIFColumnRC::position_statement(int position) {
  return "self.MoveColumnTo(" + std::to_string(position) + ")";
}
// Free text goes through the Basic quoter; the numbers above can be pasted in as they are.
std::string CEIFColumnRC::expression_statement(std::string_view text) {
  return "self.Expression = " + basic_quote_string_literal(text);
}

CEIFRemoteControl::CEIFRemoteControl(kernel::qItem& settings, Statement_runner run)
    : m_settings(&settings), m_run(std::move(run)) {}

void CEIFRemoteControl::Attach() {
  RebuildMirrors();
  if (!m_mirrors.empty() || !m_run) return;
  // the repository's default preset fills an empty settings item; a
  // repository without one leaves it empty, which is no error
  std::string error;
  // The outcome is dropped on purpose: the rebuild below shows whether the preset brought any
  // columns.
  if (m_settings->GetType().find_method("ReadDefaultPreset")) (void)m_run(*m_settings, "self.ReadDefaultPreset()", error);
  RebuildMirrors();
}

// Destroys the old mirrors, so pointers obtained earlier from mirror_at or columns_in_order dangle
// after this call.
void CEIFRemoteControl::RebuildMirrors() {
  m_mirrors.clear();
  m_shown.clear();
  kernel::qCollection* columns = m_settings->get_collection("Columns");
  if (!columns) return;
  for (std::int32_t i = 0; i < columns->GetItemsNo(); ++i) {
    kernel::qItem* c = columns->GetItemAtPos(i);
    if (!c) continue;
    auto mirror = std::make_unique<CEIFColumnRC>(*c);
    const std::int32_t id = mirror->GetId();
    m_mirrors.insert_or_assign(id, std::move(mirror));
  }
  // Hidden columns are listed too, but after the visible ones, so the visible columns take the
  // grid numbers from 0 without gaps.
  for (const CEIFColumnRC* m : columns_in_order()) m_shown.push_back(m->GetId());
}

std::vector<const CEIFColumnRC*> CEIFRemoteControl::columns_in_order() const {
  std::vector<const CEIFColumnRC*> out;
  for (const auto& [id, m] : m_mirrors)
    if (m->GetPosition() >= 0) out.push_back(m.get());
  // False sorts before true, so visible columns lead: A (visible, 2), B (hidden, 0) and C
  // (visible, 1) come out as C, A, B. The input is in Id order and the sort is stable, so of two
  // equal Positions the lower Id comes first.
  std::stable_sort(out.begin(), out.end(),
                   [](const CEIFColumnRC* a, const CEIFColumnRC* b) {
                     return std::pair(!a->IsVisible(), a->GetPosition()) < std::pair(!b->IsVisible(), b->GetPosition());
                   });
  return out;
}

const CEIFColumnRC* CEIFRemoteControl::mirror_at(int grid_column) const {
  if (grid_column < 0 || grid_column >= static_cast<int>(m_shown.size())) return nullptr;
  const auto it = m_mirrors.find(m_shown[static_cast<std::size_t>(grid_column)]);
  return it == m_mirrors.end() ? nullptr : it->second.get();
}

bool CEIFRemoteControl::run_on(int grid_column, const std::string& statement, std::string& error) {
  const CEIFColumnRC* m = mirror_at(grid_column);
  if (!m || !m_run) return true;  // a column of no stored settings changes on screen only
  return m_run(m->item(), statement, error);
}

bool CEIFRemoteControl::SetColumnWidthAt(int grid_column, int width, std::string& error) {
  return run_on(grid_column, CEIFColumnRC::width_statement(width), error);
}

bool CEIFRemoteControl::HideColumnAt(int grid_column, std::string& error) {
  return run_on(grid_column, CEIFColumnRC::visible_statement(), error);
}

// The statement carries the target's stored Position, not its grid number: with Positions 0, 5 and
// 7, moving column 0 onto column 2 runs MoveColumnTo(7). A target without a mirror stores nothing
// and still counts as success.
bool CEIFRemoteControl::MoveColumnAt(int from, int to, std::string& error) {
  const CEIFColumnRC* target = mirror_at(to);
  if (!target || from == to) return true;
  return run_on(from, CEIFColumnRC::position_statement(target->GetPosition()), error);
}

// Each column becomes a run of assignments to the one Basic variable c, all joined by " : " into a
// single statement. An empty list gives an empty string.
std::string CEIFRemoteControl::write_columns_statement(const std::vector<Column_record>& columns) {
  std::string out;
  const auto write = [&out](std::string_view property, std::string_view value) {
    out += " : c.";
    out += property;
    out += " = ";
    out += basic_quote_string_literal(value);
  };
  const auto one = [&](const Column_record& c, int position) {
    if (!out.empty()) out += " : ";
    out += "c = self.Columns.AddNew() : c.Settings = self";
    write("Name", c.name);
    write("Caption", c.caption);
    write("Expression", c.expression);
    write("ExpressionDest", c.expression_dest);
    // Only the low 16 bits are stored: flags 0x10003 are written as 3.
    write("Flags", std::to_string(c.flags & 0xFFFFu));
    write("Presentation", c.presentation);
    write("Format", c.format);
    write("Width", std::to_string(c.width));
    write("Position", std::to_string(position));
    write("Visible", c.shown ? "1" : "0");
  };
  // Both passes share one counter, so Positions are unique: shown A, hidden B and shown C get A =
  // 0, C = 1, B = 2.
  int position = 0;
  for (const Column_record& c : columns)
    if (c.shown) one(c, position++);
  for (const Column_record& c : columns)
    if (!c.shown) one(c, position++);
  return out;
}

// True means that nothing failed, not that something was written: a store that already has
// columns, an empty list and an absent runner give true as well.
bool CEIFRemoteControl::WriteColumnsToStore(const std::vector<Column_record>& columns, std::string& error) {
  RebuildMirrors();
  // The check follows a fresh read, because writing into a store that has columns would add a
  // second set beside them.
  if (!m_mirrors.empty() || columns.empty() || !m_run) return true;
  const bool ok = m_run(*m_settings, write_columns_statement(columns), error);
  RebuildMirrors();
  return ok;
}

// Takes the columns in stored order, without the filtering by Id or Position that the mirrors go
// through. The control characters separate texts and columns, so text moving from Caption to
// Expression still changes the result.
std::string CEIFRemoteControl::stored_signature() const {
  std::string out;
  kernel::qCollection* columns = m_settings->get_collection("Columns");
  for (std::int32_t i = 0; columns && i < columns->GetItemsNo(); ++i) {
    const kernel::qItem* c = columns->GetItemAtPos(i);
    if (!c) continue;
    // The mirror's constructor wants a mutable item, but only its getters are used here.
    const CEIFColumnRC m(*const_cast<kernel::qItem*>(c));
    out += std::to_string(m.GetId()) + ',' + std::to_string(m.GetPosition()) + ',' + std::to_string(m.GetWidth()) +
           ',' + std::to_string(m.IsVisible()) + ',' + std::to_string(m.GetFlags()) + ',' + m.GetName() + '\x1F' +
           m.GetCaption() + '\x1F' + m.GetExpression() + '\x1F' + m.GetExpressionDest() + '\x1F' +
           m.GetPresentation() + '\x1F' + m.GetFormat() + '\x1E';
  }
  return out;
}

// False covers a refused statement as well as a dialog that left the columns as they were.
bool CEIFRemoteControl::ShowGridSettings(const std::string& item_type, const std::vector<Column_record>& columns,
                                         std::string& error) {
  if (!m_run) return false;
  RebuildMirrors();
  if (m_mirrors.empty() && m_settings->GetType().find_method("ReadDefaultPreset")) {
    (void)m_run(*m_settings, "self.ReadDefaultPreset()", error);
    RebuildMirrors();
  }
  if (m_mirrors.empty() && !WriteColumnsToStore(columns, error)) return false;
  // Taken after the filling above, so columns from the preset or the grid do not count as a change
  // made in the dialog.
  const std::string before = stored_signature();
  const Statement_runner& run = m_run_dialog ? m_run_dialog : m_run;
  if (!run(*m_settings,
           "strGridPresetForType = " + basic_quote_string_literal(item_type) + " : ShowGridSettings(self)", error))
    return false;
  if (stored_signature() == before) return false;
  RebuildMirrors();
  return true;
}

bool CEIFRemoteControl::LoadPresetByName(std::string_view name, std::string& error) {
  if (name.empty() || !m_run) return false;
  if (!m_run(*m_settings, "self.LoadColumnsFromPresetByName(" + basic_quote_string_literal(name) + ")", error))
    return false;
  RebuildMirrors();
  return true;
}
