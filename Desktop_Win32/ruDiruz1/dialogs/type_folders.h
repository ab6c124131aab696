#pragma once
// Folders of entity types in the explorer's tree. The document's folder server
// lists "All Types" and then the folders; a folder lists its types by name. Both
// keep their contents in the store ("s_TypeFolder" items with collections of
// "s_FolderTypeItem") and answer the tree through their rows, display texts,
// context menus and commands.
//
// The type folders (`CTypeFolderServer` and `CTypeFolder`, portable: folders kept as "s_TypeFolder"
// items with "s_FolderTypeItem" elements, references to missing types deleted while loading, their
// rows, display texts, menus and commands; the dialogs they ask through: `CAddModifyDlg`,
// `CTypeSelectingDlg`).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/zoZE010/variant.h"

class iStore_document;
class CTypeFolderServer;

namespace type_folder_code {
inline constexpr std::uint32_t folder_class_id = 0xF000C;
inline constexpr std::uint32_t server_class_id = 0xF000B;
inline constexpr std::uint32_t server_object_id = 1;
// data ids
inline constexpr std::int32_t display_text = 115000;
inline constexpr std::int32_t type_value = 170020;
inline constexpr std::int32_t node_kind = 200060;
inline constexpr std::int32_t icon_modifier = 200061;
inline constexpr int folder_node_kind = 3, server_node_kind = 9;
// row property kinds
inline constexpr std::uint32_t row_item = 258, row_port = 260;
// CallServer codes (bit 0 is ignored)
inline constexpr std::uint32_t call_text = 0x20000000;
inline constexpr std::uint32_t call_menu = 0xB0000000;
inline constexpr std::uint32_t call_command = 0xC0000000;
// Run commands the objects send themselves
inline constexpr std::uint32_t run_reread = 0xC000;           // re-read, keeping the focus
inline constexpr std::uint32_t run_row_removed = 0x10000120;  // a row went
inline constexpr std::uint32_t run_evaluated = 0x10000011;    // a statement ran
// Evaluate flags
inline constexpr std::uint32_t eval_text = 0x10000;
inline constexpr std::uint32_t eval_node_kind = 0x2000;
inline constexpr std::uint32_t eval_statement = 0x4000;
// menu commands
inline constexpr std::uint32_t add_folder = 11111;
inline constexpr std::uint32_t add_type = 11112;
inline constexpr std::uint32_t new_type = 11113;
inline constexpr std::uint32_t remove_type = 11114;
inline constexpr std::uint32_t rename_folder = 11115;
inline constexpr std::uint32_t delete_folder = 11116;
// the shutting-down code that reloads a folder
inline constexpr int reload_code = -2;
}  // namespace type_folder_code

// An entry of a context menu a server builds; a separator has no text.
struct Browse_menu_entry {
  std::string text;
  std::uint32_t command = 0;
  [[nodiscard]] bool separator() const noexcept { return command == 0; }
  friend bool operator==(const Browse_menu_entry&, const Browse_menu_entry&) = default;
};
using Browse_menu = std::vector<Browse_menu_entry>;

// A request of the tree: a code, its argument, the menu to build (code
// 0xB0000000), the row it is for (-1: the object's own) and the text to fill
// (code 0x20000000). Without a row nor a text the request is not answered.
struct Browse_call {
  std::uint32_t code = 0;
  std::int64_t argument = 0;
  Browse_menu* menu = nullptr;
  std::int32_t* row = nullptr;
  std::string* text = nullptr;
};

// What a row of the folder server or of a folder shows: the "All Types" port
// (kind 260), a folder or a type (kind 258).
struct Browse_row {
  std::uint32_t kind = 0;
  CFitServer* server = nullptr;   // a folder
  kernel::qType* type = nullptr;  // a type of a folder
  bool all_types = false;         // the document's types
};

// What the folders ask of the user.
class iType_folder_prompts {
public:
  virtual ~iType_folder_prompts() = default;
  // One labelled text; nothing when cancelled.
  virtual std::optional<std::string> ask_text(const std::string& label, const std::string& value) = 0;
  // A user type of the document; -1 when none was chosen.
  virtual std::int32_t select_type(iStore_document& document) = 0;
  virtual void message(const std::string& text) = 0;
};
// The prompts of the program's dialogs; with none, every prompt is cancelled.
void set_type_folder_prompts(iType_folder_prompts* prompts) noexcept;
[[nodiscard]] iType_folder_prompts* type_folder_prompts() noexcept;

// Told of the Run commands the folder objects send themselves (the tree re-reads).
class iType_folder_client {
public:
  virtual ~iType_folder_client() = default;
  virtual void on_folder_run(CFitServer& object, std::uint32_t command, std::int64_t index) = 0;
  // The server goes (its document does): the client lets go of it.
  virtual void on_folder_server_gone(CTypeFolderServer& server) = 0;
};

class CTypeFolder : public CFitServer {
public:
  CTypeFolder();
  explicit CTypeFolder(CTypeFolderServer& server);
  ~CTypeFolder() override = default;
  // Owned by the server's list: no reference count ends it.
  void last_reference_removed() override {}

  void Load(kernel::qItem& folder_item);
  // With id 0 the user chooses the type.
  void AddType(std::int32_t type_id);
  void NewType() {}
  void Rename();
  void RemoveTypeAt(std::int32_t index);
  void RemoveType(const kernel::qType& type);
  void RemoveTypeById(std::int32_t id);
  void InsertType(kernel::qType& type);
  void DeleteFromStore();
  void OnTypeRenamed(const kernel::qType& type, const std::string& new_name);
  int OnShuttingDown(int code);

  [[nodiscard]] std::uint32_t GetClassId() const noexcept { return type_folder_code::folder_class_id; }
  [[nodiscard]] std::uint32_t GetObjectId() const noexcept { return m_id; }
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  [[nodiscard]] kernel::qItem* folder_item() const noexcept;
  [[nodiscard]] const std::vector<kernel::qType*>& types() const noexcept { return m_types; }
  [[nodiscard]] bool reload_pending() const noexcept { return m_reload; }

  // --- data protocol ---
  [[nodiscard]] std::int32_t GetPropertiesCount() const noexcept { return static_cast<std::int32_t>(m_types.size()); }
  [[nodiscard]] Browse_row GetProperty(std::int32_t row) const;
  [[nodiscard]] variant GetVData(std::int32_t data_id, std::int32_t row) const;
  bool SetVData(std::int32_t data_id, std::int32_t row, const variant& value);
  bool GetStringData(std::int32_t data_id, std::string& out) const;
  bool GetLongData(std::int32_t data_id, Fit_long_data& out) override;
  using CFitClient::CallServer;
  std::int64_t CallServer(Browse_call& call);
  bool Evaluate(variant& result, std::string_view expression, std::uint32_t flags = 0) override;
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;

private:
  [[nodiscard]] std::int32_t index_of(std::int32_t type_id) const;
  [[nodiscard]] iStore_document* document() const;

  std::uint32_t m_id = 0;
  std::string m_name;
  kernel::qItem_ptr m_item;  // of the store the server loaded from
  std::vector<kernel::qType*> m_types;
  bool m_reload = false;
  std::int32_t m_current = 0;
  CTypeFolderServer* m_server = nullptr;
};

class CTypeFolderServer : public CFitServer {
public:
  explicit CTypeFolderServer(iStore_document* document);
  ~CTypeFolderServer() override;
  CTypeFolderServer(const CTypeFolderServer&) = delete;
  CTypeFolderServer& operator=(const CTypeFolderServer&) = delete;
  // Owned by the document: no reference count ends it.
  void last_reference_removed() override {}

  // Fills the folder list from the document's store (empty without one).
  void Load();
  void AddFolder();
  void DeleteFolder(std::int32_t index);
  void RemoveTypeFromFolders(const kernel::qType& type);
  void RenameTypeInFolders(const kernel::qType& type, const std::string& new_name);
  [[nodiscard]] CTypeFolder* FindFolderById(std::uint32_t id) const;
  // Forgets the folders (their types and items go with the store).
  void Clear();

  [[nodiscard]] std::uint32_t GetClassId() const noexcept { return type_folder_code::server_class_id; }
  [[nodiscard]] std::uint32_t GetObjectId() const noexcept { return type_folder_code::server_object_id; }
  [[nodiscard]] iStore_document* document() const noexcept { return m_document; }
  [[nodiscard]] std::int32_t folder_count() const noexcept {
    return live() ? static_cast<std::int32_t>(m_folders.size()) : 0;
  }
  [[nodiscard]] CTypeFolder* folder(std::int32_t index) const;

  // --- data protocol ---
  [[nodiscard]] std::int32_t GetPropertiesCount() const noexcept { return folder_count() + 1; }
  // The folders were loaded from the document's store of the moment; once it was
  // replaced they list nothing until loaded again.
  [[nodiscard]] bool live() const noexcept;
  [[nodiscard]] Browse_row GetProperty(std::int32_t row) const;
  [[nodiscard]] variant GetVData(std::int32_t data_id, std::int32_t row) const;
  bool SetVData(std::int32_t, std::int32_t, const variant&) { return false; }
  bool GetStringData(std::int32_t data_id, std::string& out) const;
  bool GetLongData(std::int32_t data_id, Fit_long_data& out) override;
  using CFitClient::CallServer;
  std::int64_t CallServer(Browse_call& call);
  bool Evaluate(variant& result, std::string_view expression, std::uint32_t flags = 0) override;
  bool Run(std::uint32_t command, std::int32_t channel, std::int64_t data, CFitStamp* stamp) override;

  // The windows that show the folders.
  void AddClient(iType_folder_client* client);
  void RemoveClient(iType_folder_client* client) noexcept;
  void notify(CFitServer& object, std::uint32_t command, std::int64_t index);

  // The store type names.
  static constexpr const char* folder_type = "s_TypeFolder";
  static constexpr const char* element_type = "s_FolderTypeItem";

private:
  iStore_document* m_document;
  std::vector<std::unique_ptr<CTypeFolder>> m_folders;
  std::uint64_t m_stamp = 0;            // the store loaded from
  std::int32_t m_current = 0;
  std::vector<iType_folder_client*> m_clients;
};

// The entity types a user puts into folders: every type of the store but
// those of the system repository, by id.
struct User_entity_type {
  std::int32_t id = 0;
  std::string name;
  friend bool operator==(const User_entity_type&, const User_entity_type&) = default;
};
[[nodiscard]] std::vector<User_entity_type> user_entity_types(const kernel::qStore& store);

// The rows' texts as the tree shows them: a variant's text, integer or object
// reference read as a number (texts through atoi); other kinds 0.
[[nodiscard]] std::int64_t browse_long_of(const variant& value);

// Evaluation through the document: 0x10000 the expression itself, 0x2000 the
// node kind, 0x4000 a statement (then `object` is told), else the value.
bool evaluate_through_document(CFitServer& object, iStore_document* document, int node_kind, variant& result,
                               std::string_view expression, std::uint32_t flags);
