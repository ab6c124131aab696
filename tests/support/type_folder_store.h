// A test's store as a document, with the two system types the type folders
// are kept in.
#pragma once

#include <string>

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

namespace type_folder_test {

struct Store_document : iStore_document {
  kernel::qStore* store = nullptr;
  Viz_interpreter* basic_interpreter() override { return nullptr; }
  kernel::qStore* document_store() override { return store; }
};

struct Folder_types {
  kernel::qType* folder = nullptr;   // "s_TypeFolder": a name and its type items
  kernel::qType* element = nullptr;  // "s_FolderTypeItem": a type id
};

inline Folder_types add_folder_types(kernel::qStore& store) {
  using kernel::Property_kind;
  using kernel::Property_value;
  auto& r = store.resources();
  Folder_types t;
  t.element = r.add_type(44, "s_FolderTypeItem", "", 0);
  t.element->add_property({"TypeId", Property_kind::i32, Property_value(std::int32_t{0}), ""});
  t.folder = r.add_type(45, "s_TypeFolder", "", 0);
  t.folder->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
  t.folder->add_property(
      {"TypeItems", Property_kind::collection, Property_value(kernel::q_elements{}), "s_FolderTypeItem"});
  return t;
}

}  // namespace type_folder_test
