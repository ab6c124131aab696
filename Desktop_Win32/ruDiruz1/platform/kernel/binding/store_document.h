// What the data-bound objects of the desktop ask of the store document they
// belong to: its Basic interpreter (bound to its store) and the store; and the
// services the kernel asks of it.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/basic/document_services.h"

class Viz_interpreter;
class CPagesSet;

namespace kernel {
class qItem;
class qStore;
class qType;
class Presentation_library;
struct Toolbar_record;
}  // namespace kernel

class CEditWorkspace;
class CColorManager;

class iStore_document : public iDocument_services {
public:
  virtual ~iStore_document() = default;
  // Null while the document holds no store.
  [[nodiscard]] virtual Viz_interpreter* basic_interpreter() = 0;
  [[nodiscard]] virtual kernel::qStore* document_store() = 0;
  // The presentations of the document's store; null for none.
  [[nodiscard]] virtual kernel::Presentation_library* presentation_library() { return nullptr; }
  // Basic run before the explorer's history moves back or forward; empty for none.
  [[nodiscard]] virtual std::string history_move_handler() const { return {}; }
  // The pages a sheet shows for a type, or for one of its members (empty: the type).
  virtual void GetTypePages(const kernel::qType& /*type*/, CPagesSet& /*requests*/, std::string_view /*member*/) {}
  // Brings the item up in the document's window (its explorer shows it);
  // false when the document shows no items.
  virtual bool ShowItem(kernel::qItem& /*item*/) { return false; }
  // Shows a Basic module's text with its editor's caret on a line (1-based);
  // false when the document has no module of that name.
  virtual bool OpenModuleSource(std::string_view /*module*/, int /*line*/) { return false; }
  // The folder of the document's file (UTF-8), where the files it names by a
  // relative name are; empty when it has none.
  [[nodiscard]] virtual std::string document_folder() const { return {}; }
  // The undo queues of the texts edited in the document's windows (null: none).
  [[nodiscard]] virtual CEditWorkspace* edit_workspace() { return nullptr; }
  // The colours the document's palettes show (null: none).
  [[nodiscard]] virtual CColorManager* colour_manager() { return nullptr; }
  // Whether the explorer's context toolbar is on, a Basic expression on the
  // item shown (non-zero: on); empty keeps it on.
  [[nodiscard]] virtual std::string context_toolbar_state_expression() const { return {}; }
  // The project's preset actions of the sheets' page visibility: a Basic
  // statement that saves the pages' states as the default and one that puts
  // the default back (either empty: none).
  virtual void GetPagesVisibilityPresetActions(std::string& save, std::string& reset) const {
    save.clear();
    reset.clear();
  }
  // The record of a property-sheet bar in the document's toolbar table, found
  // by the id `record` holds and copied into it; false (record unchanged)
  // when the table has none.
  virtual bool find_toolbar_record(kernel::Toolbar_record& /*record*/) const { return false; }
  // Writes a bar's record over the table's record of its id; false when the
  // table has none.
  virtual bool update_toolbar_record(const kernel::Toolbar_record& /*record*/) { return false; }
  // Whether the old definition pages of types and members are shown too.
  [[nodiscard]] virtual bool IsOldTypePagesVisible() const { return m_bOldTypePagesVisible; }
  void SetOldTypePagesVisible(bool visible) noexcept { m_bOldTypePagesVisible = visible; }
  // The document's cursor information: the window of its item cursor (the
  // entity grid whose focused row the user moved to last; a window handle,
  // never used here), null when none.
  void SetCursorWindow(void* window) noexcept { m_pCursorWindow = window; }
  [[nodiscard]] void* GetCursorWindow() const noexcept { return m_pCursorWindow; }

private:
  bool m_bOldTypePagesVisible = false;
  void* m_pCursorWindow = nullptr;
};
