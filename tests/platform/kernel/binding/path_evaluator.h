// A stand-in evaluator for binding tests: an expression is a dotted path
// ("A.Next.Duration") read through the store; a statement is
// "<path> = UserInput". Every statement text it was given is kept.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/object_model/q_store.h"

class Path_evaluator : public iSensor_evaluator {
public:
  explicit Path_evaluator(kernel::qStore& store) : m_store(&store) {}

  bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) override {
    // The first name is looked up by name: the lookup is a dependency too.
    const std::string_view first = what.expression.substr(0, what.expression.find('.'));
    if (kernel::qItem* named = m_store->GetQItem(first))
      Sensor_read_scope::note_name(*named);
    else
      Sensor_read_scope::note_missing_name();
    kernel::Path_result r = m_store->find_by_path(what.expression);
    if (!r.found) {
      error = r.error;
      return false;
    }
    if (auto* i = r.value.as_i32())
      result = variant(static_cast<int>(*i));
    else if (auto s = r.value.as_string())
      result = variant(vq_string(*s));
    else if (auto* id = r.value.as_item_ref())
      result = variant(static_cast<int>(id->number));
    else
      result = variant();
    return true;
  }

  bool run(const Sensor_evaluation& what, std::string& error) override {
    statements.emplace_back(what.expression);
    const std::string text(what.expression);
    const auto eq = text.find(" = ");
    if (eq == std::string::npos || !what.user_input) {
      error = "not an assignment";
      return false;
    }
    const std::string target = text.substr(0, eq);
    const auto dot = target.rfind('.');
    kernel::Path_result owner = m_store->find_by_path(target.substr(0, dot));
    if (!owner.found || !owner.item) {
      error = owner.error;
      return false;
    }
    kernel::Property_value v;
    if (const vq_string* s = what.user_input->GetString())
      v = kernel::Property_value(s->str());
    else
      v = kernel::Property_value(static_cast<std::int32_t>(what.user_input->to_long()));
    return m_store->set_property(*owner.item, target.substr(dot + 1), v);
  }

  std::vector<std::string> statements;

private:
  kernel::qStore* m_store;
};
