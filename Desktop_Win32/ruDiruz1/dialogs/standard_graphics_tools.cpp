/*
 * Fills a graphics manager with tools built from small tables and carries out the click of one of
 * them, the page wizard. The click takes the document and the page from the host found for the
 * tool's area, lets the user choose a type, and generates the controls inside one undo section
 * before it commits and refreshes the designer. The type prompts must be set beforehand; without
 * them a click generates nothing.
 */
#include "dialogs/standard_graphics_tools.h"

#include "dialogs/page_wizard.h"
#include "dialogs/type_folders.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/graphics_manager.h"

namespace {

// The fields go to the CDlgCtrlTool constructor in this order, so {61282, 1, 247} becomes tool
// 61282 of kind 1 with cursor 247.
struct Control_tool {
  std::int32_t id;
  std::int32_t kind;
  int cursor;
};
// The designers' control tools: number, control kind, cursor resource.
constexpr Control_tool control_tools[] = {
    {61280, 0, 246},  {61282, 1, 247},  {61286, 2, 250},  {61284, 3, 245},  {61285, 5, 249},  {61283, 6, 248},
    {61281, 7, 251},  {61289, 10, 252}, {61292, 12, 249}, {61293, 17, 249}, {61297, 15, 298}, {61298, 4, 249},
    {61299, 43, 249}, {61300, 42, 125}, {61294, 20, 290}, {61295, 21, 289},
};
struct Arranger {
  std::int32_t id;
  std::uint32_t mode;
};
constexpr Arranger arrangers[] = {{60020, 1}, {60021, 3}, {60023, 32}, {60024, 256},
                                  {60025, 512}, {60027, 2}, {60028, 4}};

}  // namespace

int create_standard_graphics_tools(CGraphicsManager& manager) {
  // The page wizard stands for the whole set: a manager that has it gets nothing added. Were it
  // left out of the set, each call would add all the tools again.
  if (!manager.GetTool(page_wizard_tool_id)) {
    manager.AddTool(new CPointerTool(standard_tool::pointer));
    manager.AddTool(new CMoverTool());
    manager.AddTool(new CSizerTool(standard_tool::sizer));
    for (std::int32_t id : {standard_tool::multi_sizer, 60008, 60009}) manager.AddTool(new CMultiSelSizerTool(id));
    for (const Control_tool& t : control_tools) manager.AddTool(new CDlgCtrlTool(t.id, t.kind, t.cursor));
    auto* selecting = new CPointerTool(61296);
    selecting->SetSelectingUpdateFlag(3);
    manager.AddTool(selecting);
    const struct {
      std::int32_t id;
      std::uint32_t key;
      int mode;
    } links[] = {{60237, 0x09C60001u, 0}, {60238, 0x09C60002u, 1}, {60239, 0x09C60003u, 1}};
    for (const auto& l : links) {
      auto* link = new CLinkTool(l.id, l.key);
      link->SetDrawLinkLineMode(l.mode);
      manager.AddTool(link);
    }
    manager.AddTool(new CPageWizardTool());
    for (const Arranger& a : arrangers) manager.AddTool(new CFigureArranger(a.id, a.mode));
    manager.AddTool(new CMultiSelLargerTool(standard_tool::multi_larger));
  }
  return manager.SelectTool(standard_tool::pointer);
}

int CPageWizardTool::OnLButtonDown(std::int32_t /*x*/, std::int32_t /*y*/, bool /*physical*/) {
  Page_wizard_host* host = find_page_wizard_host(GetArea());
  if (!host) return 1;
  Page_wizard_cell cell;
  host->GetLongData(page_wizard_data::document, cell);
  m_document = cell.document;
  iType_folder_prompts* prompts = type_folder_prompts();
  if (!m_document || !prompts) return 1;
  const std::int32_t type_id = prompts->select_type(*m_document);
  // A negative number means that no type was chosen.
  if (type_id < 0) return 1;
  kernel::qStore* store = m_document->document_store();
  const kernel::qType* type = store ? store->resources().find_type(type_id) : nullptr;
  // Emptied before its second use, so that nothing of the document request is left in it when the
  // page number is asked for.
  cell = Page_wizard_cell{};
  if (!type || !host->GetLongData(page_wizard_data::page_id, cell)) return 1;
  // No early return follows, so the wait cursor set here is taken back at the end.
  host->WaitCursor(true);
  qThread* thread = kernel::current_calling_thread();
  {
    // the page's new elements are one undo step
    kernel::Undo_section undo(thread);
    try {
      generate_page_controls(*host, *m_document, *type, cell.number);
    } catch (const basic_exeption& e) {
      // what was made stays; the designer still shows it
      prompts->message(e.what());
    }
    // Runs before the undo section ends, and also after a caught basic_exeption, because the
    // controls made up to then are kept.
    if (thread && thread->store_state) thread->commit_transaction(true, false);
  }
  host->Run(page_wizard_data::designer_changed);
  host->RefreshArea();
  host->WaitCursor(false);
  return 1;
}
