// The entity item factory's row synchronisation: its rows as the snapshot
// sees them, and each change told to the dialog's Basic code.
#include <cstdio>
#include <string>
#include <vector>

#include "grids/entity/entity_item_factory.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"

long CEntityItemFactory::GetRowKind(int row) const {
  return m_port.item_at(row) ? sync_row_kind::item : sync_row_kind::other;
}

// Lists the rows in port order, with their places on the screen worked out from the grid's scroll
// position. It is called both when a snapshot is taken and when one is compared, so the two lists
// are built by the same rules. Without a grid the list is empty.
std::vector<Sync_grid_row> CEntityItemFactory::sync_rows() {
  std::vector<Sync_grid_row> rows;
  vqgrd::CVQGrid* grid = GetGrid();
  if (!grid) return rows;
  const int n = m_port.GetCount();
  rows.reserve(static_cast<std::size_t>(n));
  kernel::qItem_ptr tree_root;
  for (int r = 0; r < n; ++r) {
    const Entity_row_port::Row* port_row = m_port.row(r);
    Sync_grid_row& row = rows.emplace_back();
    // With the data area at 20, top row 5 and row height 18, row 7 gets 20 + 2 * 18 = 56; rows
    // scrolled off above get a y less than the data area's top.
    row.y = grid->data_top() + (r - grid->top_row()) * grid->row_height();
    row.height = grid->row_height();
    row.kind = GetRowKind(r);
    row.row_info_index = r;
    if (!port_row) continue;
    row.item = port_row->item;
    if (is_tree()) {
      // a branch's rows belong to the tree of the first-level row above them
      if (port_row->depth == 0) tree_root = port_row->item;
      row.tree_root = tree_root;
    }
    if (const auto found = m_sync_items.find(row.item.get()); found != m_sync_items.end())
      row.sync_item = found->second;
  }
  return rows;
}

// A snapshot already held is kept, so the state before the first of several changes is the one
// compared.
void CEntityItemFactory::TakeRowSnapshot() {
  if (!row_sync_active() || m_reporting_rows || m_row_snapshot.taken() || !GetGrid()) return;
  m_row_snapshot.take(sync_rows());
}

// While the records are told, m_reporting_rows is set: Basic code run here may reload or scroll
// the grid, and the nested calls must neither take nor compare a snapshot.
std::vector<CSyncRowInfo> CEntityItemFactory::CompareRowSnapshot() {
  std::vector<CSyncRowInfo> records;
  if (!row_sync_active() || m_reporting_rows || !m_row_snapshot.taken()) return records;
  records = m_row_snapshot.compare(sync_rows(), m_full_resync);
  m_full_resync = false;
  m_reporting_rows = true;
  for (CSyncRowInfo& info : records) {
    if (info.Event == sync_event::removed_row && info.RowItem) m_sync_items.erase(info.RowItem.get());
    if (kernel::qItem* chosen = RunRowSyncAction(info)) info.SyncItem = kernel::qItem_ptr(chosen);
  }
  m_reporting_rows = false;
  return records;
}

void CEntityItemFactory::OnBeginScroll() { TakeRowSnapshot(); }

bool CEntityItemFactory::SetSyncRowVariables(const CSyncRowInfo& info) {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic) return false;
  // the numbers of the last record told are let go
  for (const std::int32_t handle : m_sync_handles) basic->let_go(handle);
  m_sync_handles.clear();
  // A handle of 0 stands for no item and is not kept for release. The others stay handed out until
  // the next record is told, so the action run for this record can use them.
  auto number = [&](kernel::qItem* item) {
    const std::int32_t handle = basic->hand_out(item);
    if (handle) m_sync_handles.push_back(handle);
    return static_cast<long>(handle);
  };
  const long row_item = number(info.RowItem.get());
  const long tree_root = number(info.TreeRoot.get());
  const long own_item = number(root());
  const long sync_item = number(info.SyncItem.get());
  const long height = GetGrid() ? GetGrid()->client_height() : 0;
  // Fourteen numbers of at most 20 characters, the name and the separators need fewer than 330
  // characters, so the statement is not cut off.
  char statement[400];
  std::snprintf(statement, sizeof statement,
                "SetSyncRowVariables(%ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld, %ld)", row_item,
                tree_root, info.NewY, info.OldY, info.NewIndex, info.OldIndex, info.RowInfoIndex, info.NewHeight,
                info.OldHeight, info.RowKind, info.Event, own_item, sync_item, height);
  return RunStatement(statement);
}

// Sets the record's variables first, because the action's expression reads them, then takes the
// item it answers as the row's sync item. Null covers no Basic, no action, a failed evaluation and
// an answer that is no item.
kernel::qItem* CEntityItemFactory::RunRowSyncAction(const CSyncRowInfo& info) {
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (!basic || m_row_sync_action.empty()) return nullptr;
  (void)SetSyncRowVariables(info);
  variant value;
  std::string error;
  if (!basic->evaluate({this, m_row_sync_action, root()}, value, error)) return nullptr;
  auto* chosen = dynamic_cast<kernel::qItem*>(value.GetItem());
  // an answer of nothing leaves the row's sync item as it was
  if (chosen && info.RowItem) m_sync_items[info.RowItem.get()] = kernel::qItem_ptr(chosen);
  return chosen;
}
