#include "dialogs/win/dyn_property_page.h"

#include <commctrl.h>

#include <algorithm>

#include "common/controls/ui_rebuild.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "grids/entity/win/entity_grid_control.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_format.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vqprp/pages_set.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/operation_menu.h"

IMPLEMENT_DYNAMIC(CDynPropertyPage, CVQPage)

BEGIN_MESSAGE_MAP(CDynPropertyPage, CVQPage)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_NCPAINT()
ON_WM_CONTEXTMENU()
ON_MESSAGE(WM_HELP, OnHelp)
END_MESSAGE_MAP()

LRESULT CDynPropertyPage::OnHelp(WPARAM, LPARAM lParam) {
  if (const auto help = user_dialog_frame_services().help_of_focus) help(reinterpret_cast<const HELPINFO*>(lParam));
  return TRUE;
}

namespace {

bool page_controls(CWnd* page, std::vector<CFitDlgControl*>& controls) {
  auto* dynamic = page ? DYNAMIC_DOWNCAST(CDynPropertyPage, page) : nullptr;
  if (!dynamic) return false;
  controls = dynamic->GetControlsBuilder().controls();
  return true;
}

bool page_has_sensor(const CFitDlgControl& c) {
  HWND parent = control_parent_window(c);
  CWnd* page = parent ? CWnd::FromHandlePermanent(parent) : nullptr;
  auto* dynamic = page ? DYNAMIC_DOWNCAST(CDynPropertyPage, page) : nullptr;
  return dynamic && dynamic->HasSensorExpression();
}

// The item a control's page or repository dialog shows: "Target" names it
// while the control evaluates.
kernel::qItem* page_item_of(const CFitClient& client) {
  const auto* control = dynamic_cast<const CFitDlgControl*>(&client);
  HWND parent = control ? control_parent_window(*control) : nullptr;
  CWnd* host = parent ? CWnd::FromHandlePermanent(parent) : nullptr;
  if (!host) return nullptr;
  if (auto* page = DYNAMIC_DOWNCAST(CDynPropertyPage, host)) {
    CFitClient* server = page->GetPageServer().GetServer(0);
    return server ? server->GetDocItem() : nullptr;
  }
  if (auto* dialog = DYNAMIC_DOWNCAST(CUserDialog, host)) {
    CFitClient* server = dialog->GetServer().GetServer(0);
    return server ? server->GetDocItem() : nullptr;
  }
  return nullptr;
}

void run_code(iStore_document* document, const std::string& code) {
  if (code.empty() || !document) return;
  if (Viz_interpreter* basic = document->basic_interpreter()) basic->EvaluateCode(code);
}

std::string text_variable(Viz_interpreter& vm, const char* name) {
  const basic_value v = vm.GetValue(name);
  return v.is_string() ? v.to_string() : std::string();
}

}  // namespace

bool page_wanted(const kernel::SUserPageInfo& page, int creator_flags) noexcept {
  if (creator_flags & page_creator::entity_sheet) return page.sheet;
  return page.explorer || !page.sheet;
}

const kernel::SUserPageInfo* definition_page_of(const kernel::qItem& item, int creator_flags) {
  const kernel::qType& type = item.GetType();
  const kernel::CUIStorage& storage = item.store().ui_storage();
  const kernel::SUserPageInfo* best = nullptr;
  for (int p = 0; p < type.GetPagesCount(); ++p) {
    const kernel::SUserPageInfo* page = type.GetPageInfoFromPos(p);
    if (!page || page->definition_id <= 0 || !page_wanted(*page, creator_flags)) continue;
    if (!storage.GetDialogDef(page->definition_id)) continue;
    if (!best || page->order < best->order) best = page;
  }
  return best;
}

void install_dynamic_page_lookup() {
  set_page_controls_lookup(&page_controls);
  set_page_item_finder(&page_item_of);
  Control_window_ops ops = control_window_ops();
  ops.page_has_sensor_expression = &page_has_sensor;
  set_control_window_ops(ops);
  install_item_operation_menus();  // what the pages' items put into their menus
}

CDynPropertyPage::CDynPropertyPage(std::string title, std::string page_expression)
    : m_strTitle(std::move(title)), m_strPageExpression(std::move(page_expression)) {
  install_page_focus_context();
}

CDynPropertyPage::~CDynPropertyPage() {
  inactive_dynamic_pages().remove(this);
  if (m_hWnd) DestroyWindow();
  m_builder.DestroyControls();
  m_server.link(nullptr, 0, 0);
  SetItemServer(nullptr);
}

void CDynPropertyPage::SetItemServer(counted_ptr<CEntityDocItem> server) {
  if (server.get() == m_itemServer.get()) return;
  // the focus activator must not keep a server that goes with the page
  if (CFitServer* old = m_itemServer.get()) {
    auto& activator = kernel::focus_activator;
    for (CFitServer** p : {&activator.current_server, &activator.last_activated_server, &activator.target_server,
                           &activator.recorded_server})
      if (*p == old) *p = nullptr;
  }
  m_itemServer = std::move(server);
}

BOOL CDynPropertyPage::CreatePage(CWnd* parent) {
  m_template = std::make_unique<Dialog_template>("", 160, 120, WS_CHILD | DS_CONTROL | WS_CLIPCHILDREN);
  m_template->add(WC_LISTVIEWA, "", static_cast<WORD>(list_id), 0, 0, 160, 120,
                  WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SINGLESEL | WS_BORDER);
  return CreateIndirect(m_template->get(), parent);
}

BOOL CDynPropertyPage::OnInitDialog() {
  CVQPage::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, list_id);
  ::SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  const char* headers[] = {"Property", "Value"};
  for (int i = 0; i < 2; ++i) {
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = const_cast<char*>(headers[i]);
    column.cx = i == 0 ? 90 : 160;
    ::SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&column));
  }
  return TRUE;
}

void CDynPropertyPage::OnSize(UINT, int cx, int cy) {
  if (HWND list = ::GetDlgItem(m_hWnd, list_id)) ::MoveWindow(list, 0, 0, cx, cy, TRUE);
  if (m_builder.GetControlCount() > 0) m_builder.Arrange(cx, cy);
}

bool CDynPropertyPage::IsFramed() const {
  if (!(GetUIMode() & ui_mode::flat)) return false;
  if (const CVQDlgTabCtrl* tab = GetTabCtrl()) {
    if (tab->GetHostFlag()) return tab->GetVisiblePageCount() < 2;
    if (!tab->IsFullActivePageMode()) return false;
    HWND parent = tab->m_hWnd ? ::GetParent(tab->m_hWnd) : nullptr;
    CWnd* holder = parent ? CWnd::FromHandlePermanent(parent) : nullptr;
    const auto* bar = holder ? DYNAMIC_DOWNCAST(CVQBar, holder) : nullptr;
    return !(bar && bar->IsThinGripper());
  }
  return m_hostPageCount && m_hostPageCount() < 2;
}

void CDynPropertyPage::DrawFace(HDC dc, const RECT& client) const {
  ::FillRect(dc, &client, ::GetSysColorBrush(COLOR_BTNFACE));
  if (IsFramed()) ::FrameRect(dc, &client, ::GetSysColorBrush(COLOR_BTNSHADOW));
}

void CDynPropertyPage::OnPaint() {
  PAINTSTRUCT paint{};
  HDC dc = ::BeginPaint(m_hWnd, &paint);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  DrawFace(dc, client);
  ::EndPaint(m_hWnd, &paint);
}

void CDynPropertyPage::run_hook(const std::string& code, iStore_document* document) {
  if (code.empty()) return;
  if (!m_server.GetServer(0)) {
    run_code(document ? document : m_pDocument, code);
    return;
  }
  // a page built for an item runs its hooks on that item
  if (!m_server.RunStatement(code)) throw basic_exeption(252, m_server.last_error());
}

namespace {

// A page expression's value on the page's item as a whole number; 0 when it fails.
long page_number(CFitServer& server, const std::string& expression) {
  if (expression.empty() || !server.GetServer(0)) return 0;
  variant value;
  return server.Evaluate(value, expression, 16) ? value.to_long() : 0;
}

}  // namespace

bool CDynPropertyPage::IsDisabled() const {
  return page_number(const_cast<Page_entries_server&>(m_server), m_strSensorExpression) != 0;
}

long CDynPropertyPage::getHelpTopicId() const {
  return page_number(const_cast<Page_entries_server&>(m_server), m_strHelpTopicExpr);
}

void CDynPropertyPage::RunSetActiveCode(iStore_document* document) { run_hook(m_strSetActive, document); }
void CDynPropertyPage::RunKillActiveCode(iStore_document* document) { run_hook(m_strKillActive, document); }

void CDynPropertyPage::OnItemDetaching() {
  RunKillActiveCode();
  try {
    run_hook(m_strItemDetaching, nullptr);
  } catch (const basic_exeption&) {
    // the item goes whatever its code says
  }
}

const kernel::CDialogDef* CDynPropertyPage::DefinitionFor(const kernel::qItem& item) const {
  const kernel::CUIStorage& storage = item.store().ui_storage();
  // a page of its own definition, or of none (0): the property list
  if (m_nFixedDefinition >= 0) return m_nFixedDefinition > 0 ? storage.GetDialogDef(m_nFixedDefinition) : nullptr;
  const kernel::SUserPageInfo* page = definition_page_of(item, m_nCreatorFlags);
  return page ? storage.GetDialogDef(page->definition_id) : nullptr;
}

void CDynPropertyPage::ShowList(bool on) {
  if (HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, list_id) : nullptr) ::ShowWindow(list, on ? SW_SHOWNA : SW_HIDE);
}

void CDynPropertyPage::LoadPageDefinition(const kernel::CDialogDef& definition) {
  m_builder.SetParentWindow(this);
  m_builder.SetOwnerServer(&m_server);
  m_builder.SetDocument(m_pDocument);
  m_builder.CreateControls(definition);
  m_nWidth = definition.width > 0 ? definition.width : 200;
  m_nHeight = definition.height > 0 ? definition.height : 100;
  m_nSecondWidth = definition.min_width;
  m_nSecondHeight = definition.min_height;
  SetArrangeMode(definition.arrange_mode ? 33 : 2);
  UpdatePageIcon(definition);
  m_strSetActive.clear();
  m_strKillActive.clear();
  m_strInit.clear();
  m_strItemDetaching.clear();
  m_strSensorExpression.clear();
  m_strHelpTopicExpr.clear();
  m_nContextValue = 0;
  m_nDefinitionId = definition.id;
  ++m_nBuilds;
  Viz_interpreter* vm = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (!vm) return;
  try {
    if (vm->runtime().find_or_load_procedure("_ppReset")) vm->EvaluateCode("_ppReset");
    vm->SetValue(context_value_variable, basic_value());
    if (!definition.presentation_code.empty()) vm->EvaluateCode(definition.presentation_code);
    m_nContextValue = context_value_of(*vm);
    m_strInit = text_variable(*vm, "_ppPageInitCode");
    m_strSetActive = text_variable(*vm, "_ppPageSetActive");
    m_strKillActive = text_variable(*vm, "_ppPageKillActive");
    m_strItemDetaching = text_variable(*vm, "_ppPageItemDetaching");
    m_strSensorExpression = text_variable(*vm, "_ppIsPageDisabledExpr");
    m_strHelpTopicExpr = text_variable(*vm, "_ppHelpTopicIdExpr");
    SetPopupTopicTextFile(text_variable(*vm, "_ppPopupHelpTextFile"));
    SetPageSignature(text_variable(*vm, "_ppPageSignature"));
  } catch (const basic_exeption& e) {
    m_strSetActive.clear();
    m_strKillActive.clear();
    m_strInit.clear();
    m_strItemDetaching.clear();
    m_strLastError = e.what();
    return;
  }
  if (!m_strInit.empty() && !m_server.RunStatement(m_strInit)) m_strLastError = m_server.last_error();
}

std::vector<std::pair<std::string, std::string>> item_property_rows(const kernel::qItem& item) {
  std::vector<std::pair<std::string, std::string>> rows;
  const kernel::qType& type = item.GetType();
  // The store's own name of the item, called so unless the type has a "Name" of its own.
  rows.emplace_back(type.get_property_index("Name") >= 0 ? "Item" : "Name", item.GetName());
  rows.emplace_back("Type", type.GetName());
  for (std::size_t p = 0; p < type.property_count(); ++p) {
    if (type.IsComplexMember(p)) continue;
    rows.emplace_back(type.property(p).name, property_value_text(item.raw_property(p)));
  }
  return rows;
}

std::string property_value_text(const kernel::Property_value& value) {
  if (const auto text = value.as_string()) return std::string(*text);
  if (const kernel::q_date* date = value.as_date()) return basic_format::date_text(date->days);
  return kernel::to_display_text(value);
}

void CDynPropertyPage::ShowItem(kernel::qItem* item, bool run_set_active) {
  if (item && item->is_deleted()) item = nullptr;
  // a page deactualized is enabled again as it shows what it shows next
  if (m_hWnd) EnableWindow(TRUE);
  const kernel::CDialogDef* definition = item ? DefinitionFor(*item) : nullptr;
  const CVQApp* app = CVQApp::GetVQApp();
  if (!definition && item && m_hWnd && app && app->GetGenerateControls()) {
    ShowGenerated(*item);
    return;
  }
  if (!definition) {
    // controls a definition made go; those the page was given stay
    if (m_pActualizedType) ResetPage();
    m_nWidth = 200;
    m_nHeight = 100;
    m_nSecondWidth = m_nSecondHeight = 0;
    SetArrangeMode(0);
    SetItemServer(nullptr);
    m_server.link(nullptr, 0, 0);
    ShowList(true);
    std::vector<std::pair<std::string, std::string>> rows;
    if (item) rows = item_property_rows(*item);
    ShowRows(rows);
    m_pShown = item;
    return;
  }
  m_strLastError.clear();
  ShowRows({});
  ShowList(false);
  // the controls follow the new item through the page's server
  counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(item->store(), *item);
  m_server.link(server.get(), 0, 0);
  SetItemServer(std::move(server));
  RefreshBoundControls();
  const kernel::qType* type = &item->GetType();
  // a permanent page keeps its controls for an item of another type
  const bool kept = m_bPermanent && m_pActualizedType && definition->id == m_nDefinitionId;
  if (!kept && (!IsActualized() || type != m_pActualizedType || definition->id != m_nDefinitionId)) {
    ResetPage();
    if (m_hWnd) {
      SetLayoutWord(0);  // placed as the definition says
      LoadPageDefinition(*definition);
      m_pActualizedType = type;
      // made while the page shows: they start now, not at the next activation
      m_builder.NotifyControlsCreated();
      RECT client{};
      GetClientRect(&client);
      if (client.right > 0 && client.bottom > 0) m_builder.Arrange(client.right, client.bottom);
    }
  }
  m_pShown = item;
  if (m_bLeft) {
    // a page away takes the item up when it is activated again
    m_server.link(nullptr, 0, 0);
    return;
  }
  if (!run_set_active) return;
  // a page shown for an item is activated for it
  try {
    RunSetActiveCode();
  } catch (const basic_exeption& e) {
    m_strLastError = e.what();
  }
}

void CDynPropertyPage::ShowGenerated(kernel::qItem& item) {
  m_strLastError.clear();
  ShowRows({});
  ShowList(false);
  counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(item.store(), item);
  m_server.link(server.get(), 0, 0);
  SetItemServer(std::move(server));
  const kernel::qType* type = &item.GetType();
  if (!m_bGenerated || type != m_pActualizedType) {
    ResetPage();
    m_nWidth = 200;
    m_nHeight = 100;
    m_nSecondWidth = m_nSecondHeight = 0;
    SetLayoutWord(1);  // placed in rows
    GenerateControlsFromType(*type);
    m_pActualizedType = type;
    m_builder.NotifyControlsCreated();
  }
  RefreshBoundControls();
  m_pShown = &item;
  if (m_bLeft) m_server.link(nullptr, 0, 0);
}

bool CDynPropertyPage::WantSpecialSize(int* cx, int* cy) const {
  const int w = scale_from_96dpi(std::max(m_nWidth, m_nSecondWidth), false);
  const int h = scale_from_96dpi(std::max(m_nHeight, m_nSecondHeight), true);
  if (cx) *cx = w <= 300 ? 304 : w + 4;
  if (cy) *cy = h <= 200 ? 204 : h + 4;
  return true;
}

CSize* CDynPropertyPage::CalcOptimalSize(CSize* size) const {
  if (!size) return size;
  if (!(GetArrangeMode() & 2)) return CVQDialog::CalcOptimalSize(size);
  size->cx = m_nWidth;
  size->cy = m_nHeight;
  return size;
}

bool CDynPropertyPage::GetMinimalDialogSize(CSize* size) const {
  if (!(GetArrangeMode() & 2)) return CVQDialog::GetMinimalDialogSize(size);
  if (size) {
    size->cx = m_nWidth;
    size->cy = m_nHeight;
  }
  return true;
}

bool CDynPropertyPage::CanUnlink() {
  if (!CVQPage::CanUnlink()) return false;
  for (int i = 0; i < m_builder.GetControlCount(); ++i) {
    auto* control = dynamic_cast<CEntityGridControl*>(m_builder.GetControl(i));
    if (control && !control->GetEntityGrid().CanUnlink()) return false;
  }
  return true;
}

void CDynPropertyPage::GenerateControlsFromType(const kernel::qType& type) {
  m_builder.SetParentWindow(this);
  m_builder.SetOwnerServer(&m_server);
  m_builder.SetDocument(m_pDocument);
  m_generatedRows.clear();
  // made at one place; the arrangement below puts them in rows
  const auto at_origin = [](Control_definition& d) {
    d.left = d.top = 0;
    d.right = 100;
    d.bottom = 20;
  };
  for (std::size_t p = 0; p < type.property_count(); ++p) {
    const kernel::Property_def& property = type.property(p);
    const kernel::Property_kind kind = property.kind;
    if (kind == kernel::Property_kind::collection || kind == kernel::Property_kind::binary ||
        kind == kernel::Property_kind::empty)
      continue;
    const long id = first_generated_id + 2 * static_cast<long>(p);
    Generated_row row;
    if (!property.name.empty()) {
      Control_definition label;
      label.kind = control_kind::static_text;
      label.id = id;
      label.caption = property.name;
      at_origin(label);
      if (m_builder.CreateControl(label) || m_builder.FindControlWindow(id)) row.label = id;
    }
    Control_definition editor;
    editor.id = id + 1;
    editor.value_expression = "self." + property.name;
    editor.target_expression = editor.value_expression;
    at_origin(editor);
    if (kind == kernel::Property_kind::date) {
      m_builder.CreateDateCombo(editor);
    } else if (kind == kernel::Property_kind::item_ref) {
      m_builder.CreateEntityComboGrid(editor);
    } else {
      editor.kind = control_kind::edit_box;
      if (CFitDlgControl* box = m_builder.CreateControl(editor)) {
        box->AttachSensorGroup(this);
        box->link(&m_server, 0, 0);
        box->SetPageServer(&m_server);
      }
    }
    if (m_builder.FindControlWindow(editor.id)) row.editor = editor.id;
    if (row.label || row.editor) m_generatedRows.push_back(row);
  }
  // the page's font on every control
  if (HFONT font = reinterpret_cast<HFONT>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)))
    for (int i = 0; i < m_builder.GetControlCount(); ++i)
      if (CWnd* w = m_builder.GetControl(i); w && w->m_hWnd)
        ::SendMessageA(w->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  m_bGenerated = true;
  ++m_nBuilds;
  SetArrangeMode(65);
  InitControlsManager();
  SetCtrlsPos(1);
}

void CDynPropertyPage::InitControlsManager() {
  if (!(GetArrangeMode() & 1) || GetLayoutWord() != 1) return CVQPage::InitControlsManager();
  CControlsManager& manager = m_builder.get_controls_manager();
  manager.Reset();
  const auto shown = [this](long id) {
    CWnd* w = m_builder.FindControlWindow(id);
    return w && w->m_hWnd && (::GetWindowLongA(w->m_hWnd, GWL_STYLE) & WS_VISIBLE) != 0;
  };
  const auto place = [&manager](long id, int left, int top, int right, int bottom) {
    SRPCtrlInfo info;
    info.id = id;
    info.edges[rel_edge::top].offset = top;
    info.edges[rel_edge::left].offset = left;
    info.edges[rel_edge::bottom].offset = bottom;
    info.edges[rel_edge::right].offset = right;
    manager.AddRelPosCtrl(info);
  };
  // a row holds its place while its editor shows (a row of a label alone
  // always); the rows after a hidden editor move up into its place, and its
  // label gets an empty place, where it shows nothing
  int top = Generated_layout::margin;
  const int label_right = Generated_layout::margin + Generated_layout::label_width;
  for (const Generated_row& row : m_generatedRows) {
    if (row.editor && !shown(row.editor)) {
      if (row.label) place(row.label, Generated_layout::margin, top, Generated_layout::margin, top);
      continue;
    }
    if (row.label) place(row.label, Generated_layout::margin, top + 3, label_right, top + 19);
    if (row.editor) place(row.editor, label_right + 4, top, label_right + 4 + Generated_layout::editor_width, top + 21);
    top += Generated_layout::row_height;
  }
}

void CDynPropertyPage::SetCtrlsPos(int redraw) {
  if (!(GetArrangeMode() & 1) || GetLayoutWord() != 1 || !m_hWnd) return CVQPage::SetCtrlsPos(redraw);
  RECT client{};
  GetClientRect(&client);
  m_builder.Arrange(client.right, client.bottom);
}

void CDynPropertyPage::Deactualize() {
  m_pActualizedType = nullptr;
  // while the interface or a preset is rebuilt the page stays as it is shown
  if (m_hWnd && !(g_uiRebuildFlags & (ui_rebuild::preset | ui_rebuild::user_interface))) EnableWindow(FALSE);
}

std::unique_ptr<CDynPropertyPage> create_dynamic_page(std::int64_t identifier, std::string& caption,
                                                      CFitServer* server, iStore_document* document,
                                                      int creator_flags) {
  kernel::qItem* item = server ? server->GetDocItem() : nullptr;
  if (!document || !item || item->is_deleted()) return nullptr;
  const kernel::SUserPageInfo* info = item->GetType().GetPageInfo(PageIdentifier2PageId(identifier));
  if (!info) return nullptr;
  // the panels take the permanent pages and those for sheets; the explorer
  // and the modal sheet those for the explorer or not for sheets
  const bool wanted = (creator_flags & page_creator::entity_sheet) ? info->permanent || info->sheet
                                                                    : info->explorer || !info->sheet;
  if (!wanted) return nullptr;
  auto page = std::make_unique<CDynPropertyPage>(info->name, "self");
  page->SetDocument(document);
  page->SetPageIdentifier(identifier);
  page->SetCreatorFlags(creator_flags);
  page->SetDefinitionId(info->definition_id > 0 ? info->definition_id : 0);
  page->SetPermanentActive(info->permanent);
  // the explorer's pages work with the user-interface server; the sheets' not
  page->SetColaborateWithUIServer((creator_flags & (page_creator::entity_sheet | page_creator::modal_sheet)) == 0);
  caption = info->name;
  return page;
}

void CDynPropertyPage::ShowRows(const std::vector<std::pair<std::string, std::string>>& rows) {
  m_pShown = nullptr;
  HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, list_id) : nullptr;
  if (!list) return;
  ::SendMessageA(list, WM_SETREDRAW, FALSE, 0);
  ::SendMessageA(list, LVM_DELETEALLITEMS, 0, 0);
  int row = 0;
  for (const auto& [name, value] : rows) {
    LVITEMA line{};
    line.mask = LVIF_TEXT;
    line.iItem = row;
    line.pszText = const_cast<char*>(name.c_str());
    ::SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&line));
    line.iSubItem = 1;
    line.pszText = const_cast<char*>(value.c_str());
    ::SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&line));
    ++row;
  }
  ::SendMessageA(list, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list, nullptr, TRUE);
}

int CDynPropertyPage::row_count() const {
  HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, list_id) : nullptr;
  return list ? static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string CDynPropertyPage::row_text(int row) const {
  HWND list = m_hWnd ? ::GetDlgItem(m_hWnd, list_id) : nullptr;
  if (!list) return {};
  char name[256] = {}, value[256] = {};
  LVITEMA line{};
  line.iSubItem = 0;
  line.pszText = name;
  line.cchTextMax = sizeof name;
  ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&line));
  line.iSubItem = 1;
  line.pszText = value;
  line.cchTextMax = sizeof value;
  ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&line));
  return std::string(name) + "=" + value;
}

bool Page_entries_server::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (command != 8) return CFitServer::Run(command, channel, data, stamp);
  CFitClient* server = GetServer(0);
  if (server && !m_page->GetDocument()) m_page->SetDocument(server->GetDocument());
  RunLinkedClients(8, channel, data);
  return true;
}

const kernel::Property_def* Page_entries_server::property_of(std::int32_t index) const {
  kernel::qItem* item = GetDocItem();
  if (!item || index < 1 || static_cast<std::size_t>(index) > item->GetType().property_count()) return nullptr;
  return &item->GetType().property(static_cast<std::size_t>(index - 1));
}

bool Page_entries_server::OnDataInfo(std::int32_t index, CFitDataInfo& info) {
  const kernel::Property_def* p = property_of(index);
  if (!p) return false;
  info.SetEnabled(true);
  info.SetReadOnly(p->kind == kernel::Property_kind::collection);
  return true;
}

bool Page_entries_server::OnGetData(std::int32_t index, variant& out) {
  const kernel::Property_def* p = property_of(index);
  return p && Evaluate(out, "self." + p->name);
}

bool Page_entries_server::OnSetData(std::int32_t index, const variant& value, std::string& error) {
  const kernel::Property_def* p = property_of(index);
  if (!p || p->kind == kernel::Property_kind::collection) {
    error = "the page has no such entry to write";
    return false;
  }
  if (WriteUserInput("self." + p->name, value)) return true;
  error = last_error();
  return false;
}

void CDynPropertyPage::RefreshBoundControls() {
  m_server.RunLinkedClients(1024);
  m_server.RunLinkedClients(2);
  // the page's disabled expression may read otherwise for this item
  if (HasSensorExpression())
    for (CFitDlgControl* c : m_builder.controls())
      if (c) c->UpdateState(true);
}

void CDynPropertyPage::RefreshPageIcon() {
  kernel::qStore* store = m_pDocument ? m_pDocument->document_store() : nullptr;
  if (!store || m_nDefinitionId <= 0) return;
  if (const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef(m_nDefinitionId))
    UpdatePageIcon(*definition);
}

void CDynPropertyPage::UpdatePageIcon(const kernel::CDialogDef& definition) {
  CVQDlgTabCtrl* tab = GetTabCtrl();
  if (!tab || definition.icon_id <= 0) return;
  const auto id = MAKEINTRESOURCEA(static_cast<WORD>(definition.icon_id));
  HICON icon = nullptr;
  for (HINSTANCE from : {AfxGetResourceHandle(), AfxGetInstanceHandle()})
    if (!icon && from) icon = static_cast<HICON>(::LoadImageA(from, id, IMAGE_ICON, 16, 16, 0));
  const bool own = icon != nullptr;
  if (!icon) icon = static_cast<HICON>(::LoadImageA(nullptr, id, IMAGE_ICON, 16, 16, LR_SHARED));  // the system's
  if (!icon) return;
  tab->SetExtraPageIcon(this, icon);
  if (own) ::DestroyIcon(icon);  // the tab keeps its copy
}
