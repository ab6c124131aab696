// A tiny object host for the Basic tests: items with named properties, a
// native method, and collections.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_object.h"

// Values are kept under basic_name_key(name), and lookups must use the same key form to find them.
class Test_item : public Basic_object {
public:
  explicit Test_item(std::string type = "Activity") : m_type(std::move(type)) {}
  std::string_view basic_type_name() const override { return m_type; }
  // An unknown name gives false and leaves out as it was; reads counts successful reads only.
  bool get_property(std::string_view name, basic_value& out) override {
    auto it = m_props.find(basic_name_key(name));
    if (it == m_props.end()) return false;
    out = it->second;
    ++reads;
    return true;
  }
  // Sets only names that with() has added, so a misspelt name fails instead of making a new
  // property.
  bool set_property(std::string_view name, const basic_value& value) override {
    auto it = m_props.find(basic_name_key(name));
    if (it == m_props.end()) return false;
    it->second = value;
    return true;
  }
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    if (basic_names_equal(name, "Scaled") && args.size() == 1) {
      // The literal has to be the key form of "Duration". With a duration of 10, Scaled(1.5) gives
      // 15.
      result = basic_value::from_number(m_props["duration"].to_double() * args[0].to_double());
      return true;
    }
    return false;
  }
  Test_item& with(std::string_view name, basic_value v) {
    m_props[basic_name_key(name)] = std::move(v);
    return *this;
  }
  // An unknown name is added with an empty value by operator[], and get_property finds it from
  // then on.
  basic_value prop(std::string_view name) { return m_props[basic_name_key(name)]; }
  int reads = 0;

private:
  std::string m_type;
  std::map<std::string, basic_value> m_props;
};

class Test_collection : public Basic_object {
public:
  std::string_view basic_type_name() const override { return "Collection"; }
  bool is_collection() const override { return true; }
  std::size_t count() const override { return items.size(); }
  // Counts from 0; at() throws std::out_of_range past the end.
  basic_value element(std::size_t i) const override { return basic_value::from_object(items.at(i)); }
  // Compares keys exactly and takes the first match. It reads Name through get_property, so a
  // lookup also raises reads of the items it passes.
  bool element_by_key(std::string_view key, basic_value& out) const override {
    for (const auto& it : items) {
      basic_value name;
      if (it->get_property("Name", name) && name.to_string() == key) {
        out = basic_value::from_object(it);
        return true;
      }
    }
    return false;
  }
  bool get_property(std::string_view name, basic_value& out) override {
    if (!basic_names_equal(name, "Count")) return false;
    out = basic_value::from_int(static_cast<std::int64_t>(items.size()));
    return true;
  }
  std::vector<std::shared_ptr<Test_item>> items;
};

// Name is set even when it is left out, so reading it succeeds and gives an empty string.
inline std::shared_ptr<Test_item> make_activity(std::int64_t start, std::int64_t duration, std::string name = {}) {
  auto item = std::make_shared<Test_item>("Activity");
  item->with("Start", basic_value::from_int(start)).with("Duration", basic_value::from_int(duration));
  item->with("Name", basic_value::from_string(std::move(name)));
  return item;
}
