// The binding's evaluator over the Basic interpreter and the store: sensor
// expressions, CFitClient::Evaluate and write-back of user input run as Basic
// with "self" the client's data object. What an evaluation reads of the store
// is recorded for the sensor being evaluated: each (item, property) through
// the store's read observer, global names found or missing and the names of
// collection elements looked up by name through the store adapter's read notes.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/sensors.h"

// The item of the dialog or page a client sits in, which the Basic variable
// "Target" names while the client evaluates or runs its expressions (null:
// "Target" is left as it is). Installed once by the program.
using Page_item_finder = kernel::qItem* (*)(const CFitClient& client);
void set_page_item_finder(Page_item_finder finder) noexcept;

class Basic_sensor_evaluator final : public iSensor_evaluator, private kernel::iBasic_store_read_notes {
public:
  explicit Basic_sensor_evaluator(kernel::qStore& store);
  Basic_sensor_evaluator(const Basic_sensor_evaluator&) = delete;
  Basic_sensor_evaluator& operator=(const Basic_sensor_evaluator&) = delete;
  ~Basic_sensor_evaluator() override;

  [[nodiscard]] Viz_interpreter& interpreter() noexcept { return m_interpreter; }
  [[nodiscard]] Store_vm& vm() noexcept { return m_vm; }
  [[nodiscard]] kernel::Basic_store& basic_store() noexcept { return m_basic_store; }

  // The value of the expression with self = what.data_item. false: Basic
  // raised an error, or the value has no platform form.
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) override;
  // Runs the statements with self = what.data_item and UserInput = *what.user_input
  // (Empty again afterwards).
  bool run(const Sensor_evaluation& what, std::string& error) override;
  // As run(), with the Basic variables Choice and Element holding the item
  // (Nothing for null); both have their previous values again afterwards.
  bool run_on_choice(const Sensor_evaluation& what, kernel::qItem* choice, std::string& error);
  // As evaluate(), with Choice and Element holding the item as run_on_choice() has them.
  bool evaluate_on_choice(const Sensor_evaluation& what, kernel::qItem* choice, variant& result, std::string& error);
  // The elements of the collection the expression gives, in its order.
  // false: Basic raised an error, the value is no collection, or an
  // element has no platform form. When the collection is a collection
  // property of a store item, `owner` and `member` (when given) name it;
  // else they are emptied.
  bool evaluate_elements(const Sensor_evaluation& what, std::vector<variant>& elements, std::string& error,
                         kernel::qItem_ptr* owner = nullptr, std::string* member = nullptr);
  bool evaluate_collection_property(const Sensor_evaluation& what, kernel::qItem*& owner, std::string& member,
                                    std::string& error) override;
  // A number under which Basic's HandleObject finds the item again; 0 for
  // null. It holds until let_go().
  std::int32_t hand_out(kernel::qItem* item);
  void let_go(std::int32_t handle);

  // The information on the property the expression names, read against
  // the type of what.data_item; false when it is no property path of it.
  bool property_info(const Sensor_evaluation& what, kernel::SPropertyInfo& info);
  // The association list of a reference the expression names: the stored
  // items of the referred type, in their order, with the property's
  // information. false: no reference property, or one to any type.
  bool evaluate_association(const Sensor_evaluation& what, std::vector<variant>& elements, kernel::SPropertyInfo& info,
                            std::string& error);

  // While it lives, the Basic variable "Target" holds the page item (Nothing
  // for null); the previous value comes back at its end, also on an exception.
  // For the thread that evaluates.
  class Target_scope {
  public:
    Target_scope(Basic_sensor_evaluator& evaluator, kernel::qItem* page);
    Target_scope(const Target_scope&) = delete;
    Target_scope& operator=(const Target_scope&) = delete;
    ~Target_scope();

  private:
    Basic_sensor_evaluator* m_evaluator;
    basic_value m_previous;
  };

private:
  void on_name_found(const kernel::qItem& item) override;
  void on_name_missing(std::string_view name) override;
  void on_element_name_read(const kernel::qItem& element) override;
  [[nodiscard]] basic_object_ref self_of(kernel::qItem* item);
  std::map<std::int32_t, basic_object_ref> m_handed_out;

  // One interpreter: evaluations from several threads take turns.
  std::recursive_mutex m_mutex;
  Viz_interpreter m_interpreter;
  kernel::Basic_store m_basic_store;
  Store_vm m_vm;
};
