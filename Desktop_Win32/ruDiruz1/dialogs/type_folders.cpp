/*
 * Keeps the tree's folders in step with the store: the server loads one folder object per stored
 * item, and a folder holds a name-sorted list of bare pointers to the store's types. Requests of
 * the tree enter at the server, which answers for itself and passes menus and commands of folder
 * rows on to the folder. Edits go to the store and to the lists in memory, then a Run command
 * tells the registered clients. The lists belong to one store, recognised by its stamp, so Load
 * must run again after the store is replaced.
 */
#include "dialogs/type_folders.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/zoZE010/vq_string.h"

namespace C = type_folder_code;

namespace {
// Not owned: whoever sets it must keep the object alive until another pointer or null is set.
iType_folder_prompts* g_prompts = nullptr;

constexpr const char* all_types = "All Types";
constexpr const char* name_label = "Type Name";

kernel::qStore* store_of(iStore_document* document) { return document ? document->document_store() : nullptr; }

kernel::qType* entity_type(iStore_document* document, std::int32_t id) {
  kernel::qStore* store = store_of(document);
  return store ? store->resources().find_type(id) : nullptr;
}

// A request may come without a menu to fill; the entry is then dropped.
void append(Browse_menu* menu, const char* text, std::uint32_t command) {
  if (menu) menu->push_back({text, command});
}
void separator(Browse_menu* menu) {
  if (menu) menu->push_back({});
}
}  // namespace

void set_type_folder_prompts(iType_folder_prompts* prompts) noexcept { g_prompts = prompts; }
iType_folder_prompts* type_folder_prompts() noexcept { return g_prompts; }

std::vector<User_entity_type> user_entity_types(const kernel::qStore& store) {
  std::vector<User_entity_type> out;
  for (const kernel::qType* type : store.resources().types()) {
    const std::uint32_t origin = type->origin();
    // The origin is the index of the layer a type comes from. An origin beyond the last layer has
    // no name to compare, so such a type is kept.
    if (origin < store.layer_count() && store.layer(origin).name == "system.vsr") continue;
    out.push_back({type->GetId(), type->GetName()});
  }
  return out;
}

// The text "12abc" gives 12, a text without a leading number gives 0, and the number 2.9 is cut to
// 2.
std::int64_t browse_long_of(const variant& value) {
  switch (value.GetTypeCode()) {
    case variant::vt_long:
    case variant::vt_long_19:
    case variant::vt_long_21:
    case variant::vt_bool:
      return value.to_long();
    case variant::vt_string:
      return std::atoi(value.GetString()->c_str());
    case variant::vt_number:
    case variant::vt_number_22:
    case variant::vt_span: {
      const double d = value.to_double();
      // The bounds lie just inside the 64-bit range (about 9.22e18); casting a larger value, an
      // infinity or a NaN would be undefined.
      return std::isfinite(d) && d < 9.2e18 && d > -9.2e18 ? static_cast<std::int64_t>(d) : 0;
    }
    case variant::vt_long_ref:
      if (const std::int32_t* target = value.GetLongRef()) return *target;
      return 0;
    default:
      return 0;
  }
}

// The flags are tested in a fixed order: text wins over node kind, and both are answered without a
// store. Without a store the remaining cases return true and leave the result as it was.
bool evaluate_through_document(CFitServer& object, iStore_document* document, int node_kind, variant& result,
                               std::string_view expression, std::uint32_t flags) {
  if (flags & C::eval_text) {
    result = variant(vq_string(expression));
    return true;
  }
  if (flags & C::eval_node_kind) {
    // The type the caller left in the result decides the type of the answer: a result that holds a
    // vt_number gets the node kind as a vt_number, and one of an unlisted type gets a plain
    // integer.
    const unsigned code = result.HasMemory() ? result.GetTypeCode() : static_cast<unsigned>(variant::vt_empty);
    if (code == variant::vt_long || code == variant::vt_long_19 || code == variant::vt_long_21)
      result = variant::from_long(node_kind, code);
    else if (code == variant::vt_number || code == variant::vt_number_22)
      result = variant::from_number(vq_number(node_kind), code);
    else
      result = variant(node_kind);
    return true;
  }
  if (!store_of(document)) return true;
  if (flags & C::eval_statement) {
    const bool ran = object.RunStatement(expression);
    // Sent whether or not the statement succeeded, since even a failed one may have changed
    // something; the return value still tells which it was.
    object.Run(C::run_evaluated, 0, 0, nullptr);
    return ran;
  }
  // The qualified call is needed: the folder classes override Evaluate and come here from it, so a
  // virtual call would recurse without end.
  return object.CFitClient::Evaluate(result, expression, flags);
}

// --- CTypeFolder ---

CTypeFolder::CTypeFolder() : CFitServer(1, -1, 0, 0, 0) {}
CTypeFolder::CTypeFolder(CTypeFolderServer& server) : CTypeFolder() { m_server = &server; }

iStore_document* CTypeFolder::document() const { return m_server ? m_server->document() : nullptr; }

// The server's stamp is compared before the item is touched, because an item of a replaced store
// must not be asked whether it is deleted. A folder without a server skips that comparison.
kernel::qItem* CTypeFolder::folder_item() const noexcept {
  return m_item && (!m_server || m_server->live()) && !m_item->is_deleted() ? m_item.get() : nullptr;
}

// Adds to the type list without emptying it, so a folder that is loaded again must clear the list
// first, as OnShuttingDown does.
void CTypeFolder::Load(kernel::qItem& folder_item) {
  m_item = kernel::qItem_ptr(&folder_item);
  m_id = folder_item.GetId().number;
  m_name = folder_item.get_property_str("Name");
  kernel::qCollection* elements = folder_item.get_collection("TypeItems");
  if (!elements) return;
  // The index advances in the body only when an element stays. If the second of three elements is
  // deleted, the third slides to position 1 and is looked at next with the index unchanged.
  for (std::int32_t i = 0; i < elements->GetItemsNo();) {
    kernel::qItem* element = elements->GetItemAtPos(i);
    kernel::qType* type = element ? entity_type(document(), element->get_property_i32("TypeId")) : nullptr;
    // Taken before the deletion to see whether the collection really shrank; if it did not, the
    // index must advance or the loop would never end.
    const std::int32_t count = elements->GetItemsNo();
    if (type) {
      InsertType(*type);
      ++i;
    } else if (!element || !folder_item.store().delete_item(*element) || elements->GetItemsNo() >= count) {
      ++i;  // a read-only layer keeps it
    }
  }
}

// Inserts before the first name that does not sort below the new one, which keeps the list in
// collation order; a type goes ahead of others of equal name. Duplicates are not checked here,
// AddType does that.
void CTypeFolder::InsertType(kernel::qType& type) {
  auto before = std::find_if(m_types.begin(), m_types.end(), [&](const kernel::qType* t) {
    return string_collate_fun(t->GetName().c_str(), type.GetName().c_str()) >= 0;
  });
  m_types.insert(before, &type);
}

std::int32_t CTypeFolder::index_of(std::int32_t type_id) const {
  for (std::size_t i = 0; i < m_types.size(); ++i)
    if (m_types[i]->GetId() == type_id) return static_cast<std::int32_t>(i);
  return -1;
}

// Both the folder's item and a document are needed, else nothing happens. The duplicate check
// comes before the new element is created, so a refused type leaves no trace in the store. The
// type joins the list only once its element exists, and clients are told last.
void CTypeFolder::AddType(std::int32_t type_id) {
  kernel::qItem* item = folder_item();
  iStore_document* doc = document();
  if (!item || !doc) return;
  if (type_id == 0) {
    type_id = g_prompts ? g_prompts->select_type(*doc) : -1;
    if (type_id == -1) return;
  }
  kernel::qType* type = entity_type(doc, type_id);
  if (!type) return;
  if (index_of(type_id) >= 0) {
    if (g_prompts) g_prompts->message("Type already exists");
    return;
  }
  kernel::qCollection* elements = item->get_collection("TypeItems");
  kernel::qItem* element = elements ? elements->CreateNewElement() : nullptr;
  if (!element) return;
  item->store().set_property(*element, "TypeId", kernel::Property_value(type_id));
  InsertType(*type);
  Run(C::run_reread, 0, 0, nullptr);
}

void CTypeFolder::Rename() {
  kernel::qItem* item = folder_item();
  if (!item) return;
  std::optional<std::string> name =
      g_prompts ? g_prompts->ask_text(name_label, item->get_property_str("Name")) : std::nullopt;
  if (!name) return;
  // The name in memory follows only when the store took the change, so the two do not drift apart.
  if (!item->store().set_property(*item, "Name", kernel::Property_value(*name))) return;
  m_name = *name;
  Run(C::run_reread, 0, 0, nullptr);
}

void CTypeFolder::RemoveTypeAt(std::int32_t index) {
  if (index < 0 || index >= GetPropertiesCount()) return;
  // The id is read before the entry is erased, as it is needed below to find the stored elements.
  const std::int32_t id = m_types[static_cast<std::size_t>(index)]->GetId();
  m_types.erase(m_types.begin() + index);
  // The stored element goes too, so the type does not come back with the next load.
  kernel::qItem* item = folder_item();
  kernel::qCollection* elements = item ? item->get_collection("TypeItems") : nullptr;
  // Runs from the end so that a deletion does not shift the elements still to be visited. It does
  // not stop at the first match, so repeated elements of the same type go as well.
  for (std::int32_t i = elements ? elements->GetItemsNo() - 1 : -1; i >= 0; --i) {
    kernel::qItem* element = elements->GetItemAtPos(i);
    if (element && element->get_property_i32("TypeId") == id) item->store().delete_item(*element);
  }
  Run(C::run_row_removed, index, 0, nullptr);
}

void CTypeFolder::RemoveType(const kernel::qType& type) { RemoveTypeById(type.GetId()); }

void CTypeFolder::RemoveTypeById(std::int32_t id) {
  const std::int32_t index = index_of(id);
  if (index >= 0) RemoveTypeAt(index);
}

// Deletes the elements before the folder item that holds them. Position 0 is taken each time
// because the rest move up; a failed deletion ends the loop, which would otherwise meet the same
// element forever.
void CTypeFolder::DeleteFromStore() {
  kernel::qItem* item = folder_item();
  if (!item) return;
  kernel::qStore& store = item->store();
  if (kernel::qCollection* elements = item->get_collection("TypeItems"))
    while (elements->GetItemsNo() > 0) {
      kernel::qItem* element = elements->GetItemAtPos(0);
      if (!element || !store.delete_item(*element)) break;
    }
  store.delete_item(*item);
}

// Only marks the folder: its list keeps the old order until OnShuttingDown gets the reload code.
// The re-read command goes out even if the folder does not hold the type.
void CTypeFolder::OnTypeRenamed(const kernel::qType& type, const std::string&) {
  if (index_of(type.GetId()) >= 0) m_reload = true;
  Run(C::run_reread, 0, 0, nullptr);
}

int CTypeFolder::OnShuttingDown(int code) {
  if (code != C::reload_code) return 0;
  if (m_reload) {
    // Load appends, so the old entries must go first. If the folder's item is gone, the list stays
    // empty.
    m_types.clear();
    if (kernel::qItem* item = folder_item()) Load(*item);
    m_reload = false;
  }
  return 0;
}

// A row out of range gives an empty Browse_row; the other methods take its null type as the sign
// that the row does not exist.
Browse_row CTypeFolder::GetProperty(std::int32_t row) const {
  if (row < 0 || row >= GetPropertiesCount()) return {};
  return {C::row_item, nullptr, m_types[static_cast<std::size_t>(row)], false};
}

variant CTypeFolder::GetVData(std::int32_t data_id, std::int32_t row) const {
  const Browse_row r = GetProperty(row);
  switch (data_id) {
    case C::display_text:
      return variant(vq_string(r.type ? r.type->GetName() : std::string()));
    case C::node_kind:
      return variant(C::folder_node_kind);
    default:
      return variant(0);  // the types answer no values of their own
  }
}

bool CTypeFolder::SetVData(std::int32_t data_id, std::int32_t row, const variant&) {
  return data_id == C::type_value && GetProperty(row).type;
}

// Answers for the current row; if that row has no type the output is left untouched.
bool CTypeFolder::GetStringData(std::int32_t data_id, std::string& out) const {
  if (!GetProperty(m_current).type) return false;
  out = Var2String(GetVData(data_id, m_current)).str();
  return true;
}

bool CTypeFolder::GetLongData(std::int32_t data_id, Fit_long_data& out) {
  if (!GetProperty(m_current).type) return false;
  out.number = browse_long_of(GetVData(data_id, m_current));
  return true;
}

std::int64_t CTypeFolder::CallServer(Browse_call& call) {
  // Bit 0 is dropped, so 0xB0000001 is handled like 0xB0000000.
  const std::uint32_t code = call.code & ~1u;
  // A text request carries its row in the argument, which is why it is answered before the row
  // pointer is checked.
  if (code == C::call_text && call.text) {
    *call.text = Var2String(GetVData(C::display_text, static_cast<std::int32_t>(call.argument))).str();
    return 1;
  }
  if (!call.row) return 0;
  const std::int32_t row = *call.row;
  // Row -1 means the folder itself, whose menu and commands follow; rows from 0 up are its types.
  if (row == -1) {
    if (code == C::call_menu) {
      if (call.argument != 1) return 1;
      append(call.menu, "New Type", C::new_type);
      separator(call.menu);
      append(call.menu, "Add Type", C::add_type);
      separator(call.menu);
      append(call.menu, "Change Folder Name", C::rename_folder);
      append(call.menu, "Delete Folder", C::delete_folder);
      return 1;
    }
    if (code == C::call_command) {
      switch (call.argument) {
        case C::add_type:
          AddType(0);
          break;
        case C::new_type:
          NewType();
          break;
        case C::rename_folder:
          Rename();
          break;
        default:
          break;
      }
      return 1;
    }
    // Other codes go to the base class in its own request form, with bit 0 already removed.
    Fit_call other{code, call.argument, 0};
    return CFitClient::CallServer(other) ? other.result : 0;
  }
  if (!GetProperty(row).type) return 0;
  if (code == C::call_menu && call.argument == 1) {
    // The types build no menu of their own here.
    separator(call.menu);
    append(call.menu, "Remove Type From Folder", C::remove_type);
    return 1;
  }
  if (code == C::call_command && call.argument == C::remove_type) {
    RemoveTypeAt(row);
    return 1;
  }
  return 0;
}

bool CTypeFolder::Evaluate(variant& result, std::string_view expression, std::uint32_t flags) {
  // Without a usable folder item the call returns true and leaves the result alone. Plain text and
  // node kind need no item and are still answered.
  if (!folder_item() && !(flags & (C::eval_text | C::eval_node_kind))) return true;
  return evaluate_through_document(*this, document(), C::folder_node_kind, result, expression, flags);
}

bool CTypeFolder::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  // These three commands reach the server's clients before the base class handles them. The
  // channel carries the index of the row for run_row_removed.
  if (m_server && (command == C::run_reread || command == C::run_row_removed || command == C::run_evaluated))
    m_server->notify(*this, command, channel);
  return CFitServer::Run(command, channel, data, stamp);
}

// --- CTypeFolderServer ---

CTypeFolderServer::CTypeFolderServer(iStore_document* document) : CFitServer(1, -1, 0, 0, 0), m_document(document) {
  m_folders.reserve(5);
}

CTypeFolderServer::~CTypeFolderServer() {
  // The clients are called from a copy, since a client may call RemoveClient while it is being
  // told. They are told before the folders are cleared, so the folder objects still exist during
  // the call.
  const std::vector<iType_folder_client*> clients = m_clients;
  m_clients.clear();
  for (iType_folder_client* c : clients) c->on_folder_server_gone(*this);
  Clear();
}

void CTypeFolderServer::Clear() { m_folders.clear(); }

// The bound is folder_count, which is 0 while the list is stale, so folders of a replaced store
// are not handed out.
CTypeFolder* CTypeFolderServer::folder(std::int32_t index) const {
  return index >= 0 && index < folder_count() ? m_folders[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CTypeFolderServer::live() const noexcept {
  kernel::qStore* store = store_of(m_document);
  return store && store->stamp() == m_stamp;
}

void CTypeFolderServer::Load() {
  Clear();
  kernel::qStore* store = store_of(m_document);
  // Set before the early return below: a store without the folder type then counts as loaded with
  // an empty list, not as stale.
  m_stamp = store ? store->stamp() : 0;
  const kernel::qType* type = store ? store->GetEntityType(folder_type) : nullptr;
  const kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all) return;
  m_folders.reserve(static_cast<std::size_t>(all->GetItemsNo()));
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) {
    kernel::qItem* item = all->GetItemAtPos(i);
    if (!item) continue;
    // The folder gets its server before it loads, because it finds the document, and through it
    // the types, by way of the server.
    m_folders.emplace_back(std::make_unique<CTypeFolder>(*this))->Load(*item);
  }
}

void CTypeFolderServer::AddFolder() {
  kernel::qStore* store = store_of(m_document);
  const kernel::qType* type = store ? store->GetEntityType(folder_type) : nullptr;
  if (!type) return;
  // A stale list is loaded anew first; otherwise the new folder would be appended behind those of
  // the replaced store and stay hidden with them.
  if (!live()) Load();
  std::optional<std::string> name = g_prompts ? g_prompts->ask_text(name_label, {}) : std::nullopt;
  if (!name) return;
  kernel::qItem* item = type->GetQAllItemCollection()->CreateNewElement();
  if (!item) return;
  store->set_property(*item, "Name", kernel::Property_value(*name));
  m_folders.emplace_back(std::make_unique<CTypeFolder>(*this))->Load(*item);
  Run(C::run_reread, 0, 0, nullptr);
}

// The stored items go first, while the folder can still reach them. The object then leaves the
// list before the command is sent, so a client that re-reads at once no longer finds it. The
// command carries the folder index, one less than the row in the tree.
void CTypeFolderServer::DeleteFolder(std::int32_t index) {
  CTypeFolder* f = folder(index);
  if (!f) return;
  f->DeleteFromStore();
  std::unique_ptr<CTypeFolder> gone = std::move(m_folders[static_cast<std::size_t>(index)]);
  m_folders.erase(m_folders.begin() + index);
  gone.reset();
  Run(C::run_row_removed, index, 0, nullptr);
}

// Compares by id through the type pointers in the folders, so it must run while the type still
// exists. A stale list is skipped, since its pointers belong to a replaced store.
void CTypeFolderServer::RemoveTypeFromFolders(const kernel::qType& type) {
  if (!live()) return;
  for (const auto& f : m_folders) f->RemoveType(type);
}

void CTypeFolderServer::RenameTypeInFolders(const kernel::qType& type, const std::string& new_name) {
  if (!live()) return;
  for (const auto& f : m_folders) f->OnTypeRenamed(type, new_name);
}

CTypeFolder* CTypeFolderServer::FindFolderById(std::uint32_t id) const {
  if (!live()) return nullptr;
  for (const auto& f : m_folders)
    if (f->GetObjectId() == id) return f.get();
  return nullptr;
}

// Row 0 is the "All Types" port and folder i lies at row i + 1: with two folders the rows are 0 to
// 2, and row 2 is folder 1.
Browse_row CTypeFolderServer::GetProperty(std::int32_t row) const {
  if (row == 0) return {C::row_port, nullptr, nullptr, true};
  if (CTypeFolder* f = folder(row - 1)) return {C::row_item, f, nullptr, false};
  return {};
}

variant CTypeFolderServer::GetVData(std::int32_t data_id, std::int32_t row) const {
  switch (data_id) {
    case C::display_text:
      if (row == 0) return variant(all_types);
      if (CTypeFolder* f = folder(row - 1)) return variant(vq_string(f->name()));
      return variant(vq_string(std::string()));
    case C::node_kind:
      return variant(C::server_node_kind);
    default:
      return variant(0);
  }
}

bool CTypeFolderServer::GetStringData(std::int32_t data_id, std::string& out) const {
  out = Var2String(GetVData(data_id, m_current)).str();
  return true;
}

bool CTypeFolderServer::GetLongData(std::int32_t data_id, Fit_long_data& out) {
  out.number = browse_long_of(GetVData(data_id, m_current));
  return true;
}

std::int64_t CTypeFolderServer::CallServer(Browse_call& call) {
  const std::uint32_t code = call.code & ~1u;
  if (code == C::call_text && call.text) {
    *call.text = Var2String(GetVData(C::display_text, static_cast<std::int32_t>(call.argument))).str();
    return 1;
  }
  if (!call.row) return 0;
  const std::int32_t row = *call.row;
  if (code == C::call_menu || code == C::call_command) {
    if (row == -1) {
      if (code == C::call_menu && call.argument == 1) {
        append(call.menu, "Add Folder", C::add_folder);
        return 1;
      }
      if (code == C::call_command && call.argument == C::add_folder) {
        AddFolder();
        return 1;
      }
    } else if (row == 0) {
      return 0;  // the document's types answer no menu here
    } else if (CTypeFolder* f = folder(row - 1)) {
      // Taken here and not passed on, though the folder's own menu offers it: the server owns the
      // folder object and must remove it from its list.
      if (code == C::call_command && call.argument == C::delete_folder) {
        DeleteFolder(row - 1);
        return 1;
      }
      if (code == C::call_menu && call.argument != 1) return 0;
      // The folder gets a copy of the request with row -1, so it answers for itself. Row 3 here
      // thus becomes row -1 of folder 2.
      std::int32_t own = -1;
      Browse_call passed = call;
      passed.row = &own;
      *call.row = -1;
      return f->CallServer(passed);
    }
    return 0;
  }
  Fit_call other{code, call.argument, 0};
  return CFitClient::CallServer(other) ? other.result : 0;
}

bool CTypeFolderServer::Evaluate(variant& result, std::string_view expression, std::uint32_t flags) {
  return evaluate_through_document(*this, m_document, C::server_node_kind, result, expression, flags);
}

bool CTypeFolderServer::Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) {
  if (command == C::run_reread || command == C::run_row_removed || command == C::run_evaluated)
    notify(*this, command, channel);
  return CFitServer::Run(command, channel, data, stamp);
}

void CTypeFolderServer::AddClient(iType_folder_client* client) {
  // Null and repeated clients are ignored, so a client is told once per command however often it
  // registers.
  if (client && std::find(m_clients.begin(), m_clients.end(), client) == m_clients.end()) m_clients.push_back(client);
}

void CTypeFolderServer::RemoveClient(iType_folder_client* client) noexcept {
  m_clients.erase(std::remove(m_clients.begin(), m_clients.end(), client), m_clients.end());
}

void CTypeFolderServer::notify(CFitServer& object, std::uint32_t command, std::int64_t index) {
  // The loop runs over a copy so that a client may add or remove clients while it is told; one
  // removed meanwhile still gets this call, so it must stay alive until the loop ends.
  const std::vector<iType_folder_client*> clients = m_clients;
  for (iType_folder_client* c : clients) c->on_folder_run(object, command, index);
}
