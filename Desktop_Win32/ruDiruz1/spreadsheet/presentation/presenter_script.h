// The presenter's Basic over the binding's Basic evaluator: statements run
// in the calling store thread's transaction (the server's main thread when
// the caller has none), one commit per edit; a statement that fails takes
// back what it changed.
//
// Edits go through `iPresenter_script` (`Basic_presenter_script`): each operation that edits (a
// typed value, a fill of the selection, a check box, an item action, a delete) is one store
// transaction on the store server's thread, nested edits joining it; a failed statement is rolled
// back and changes nothing. Items are made and deleted through the kernel's `Data_set_manipulator`
// (entry specifications, expressions, sub-items, the containers stack); copy and paste through the
// clipboard tool over a `Clipboard_paste_destination`, a refused paste undone whole.
#pragma once

#include <memory>
#include <string>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/store_server.h"
#include "spreadsheet/presentation/presenter_interfaces.h"

class Basic_presenter_script final : public iPresenter_script {
public:
  Basic_presenter_script(Basic_sensor_evaluator& evaluator, kernel::Store_server* server)
      : m_evaluator(&evaluator), m_server(server) {}
  Basic_presenter_script(const Basic_presenter_script&) = delete;
  Basic_presenter_script& operator=(const Basic_presenter_script&) = delete;
  ~Basic_presenter_script() override;

  bool execute(std::string_view statements, kernel::qItem* self, const variant* user_input,
               std::string& error) override;
  bool evaluate(std::string_view expression, kernel::qItem* self, variant& out, std::string& error) override;
  kernel::qItem* evaluate_item(std::string_view expression, kernel::qItem* self) override;
  bool evaluate_elements(std::string_view expression, kernel::qItem* self, std::vector<variant>& out,
                         std::string& error) override;
  bool evaluate_collection(std::string_view expression, kernel::qItem* self, std::vector<variant>& out,
                           kernel::qItem_ptr& owner, std::string& member, std::string& error) override;
  bool property_info(std::string_view expression, kernel::qItem* self, kernel::SPropertyInfo& info) override;
  bool association_elements(std::string_view expression, kernel::qItem* self, std::vector<variant>& out,
                            kernel::SPropertyInfo& info, std::string& error) override;
  void set_item_variable(std::string_view name, kernel::qItem* item) override;
  void set_selection_variables(kernel::qItem* item) override;
  void goto_item(kernel::qItem& item) override;
  void popup_item(kernel::qItem& item) override;
  bool call_tools_operation(int operation, const std::vector<variant>& arguments) override;
  void begin_edit() override;
  void end_edit() override;

  // Transactions committed by this script's edits.
  [[nodiscard]] int commits() const noexcept { return m_commits; }

private:
  [[nodiscard]] qThread* thread() const;

  Basic_sensor_evaluator* m_evaluator;
  kernel::Store_server* m_server;
  int m_depth = 0;
  qThread* m_thread = nullptr;
  std::unique_ptr<kernel::Store_write_scope> m_scope;
  std::size_t m_open_before = 0;
  int m_commits = 0;
};
