// The sample project compiled from its sources, over its base repositories.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_file.h"

namespace kernel_test {

inline std::string read_repository_source(const std::string& name) {
  const std::string root = KAVRA_REPOSITORY_SOURCES "/";
  std::ifstream in(root + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Compiles a source into a layer named, and built on the repositories
// named, as its store lines say: the layer as the program opens its file.
inline bool compile_named_source(kernel::qStore& store, std::uint32_t origin, const std::string& file,
                                 std::string& error) {
  const std::string text = read_repository_source(file);
  kernel::store::Source_header header;
  if (!kernel::store::read_source_header(text, file, header, error)) return false;
  store.layer(origin).name = header.name;
  store.layer(origin).uses = header.uses;
  return kernel::store::compile_source(store, origin, text, file, error);
}

// Adds system.vsr and Kavra20.vsr, read-only, as layers 1 and 2.
inline bool add_base_repositories(kernel::qStore& store, std::string& error) {
  for (const char* base : {"system", "Kavra20"}) {
    const std::uint32_t origin = store.add_layer(kernel::Store_layer{});
    if (!compile_named_source(store, origin, std::string(base) + ".kvs", error)) return false;
    store.layer(origin).read_only = true;
  }
  return true;
}

// Layers: 0 the project "sample.vsp", 1 system.vsr, 2 Kavra20.vsr. Empty
// error when loaded.
inline std::unique_ptr<kernel::qStore> load_sample_project(std::string& error) {
  auto store = std::make_unique<kernel::qStore>();
  if (read_repository_source("sample.kvs").empty()) {
    error = "no repository sources in " KAVRA_REPOSITORY_SOURCES;
    return nullptr;
  }
  if (!add_base_repositories(*store, error)) return nullptr;
  if (!compile_named_source(*store, 0, "sample.kvs", error)) return nullptr;
  return store;
}

// The project written to its file and read again over fresh base repositories.
inline std::unique_ptr<kernel::qStore> saved_and_reopened(const kernel::qStore& project, std::string& error) {
  std::vector<std::uint8_t> bytes;
  if (!kernel::store::write_store_layer(project, 0, kernel::store::Store_file_kind::project, bytes, error))
    return nullptr;
  auto reopened = std::make_unique<kernel::qStore>();
  if (!add_base_repositories(*reopened, error)) return nullptr;
  reopened->layer(0).name = project.layer(0).name;
  const auto kind = kernel::store::Store_file_kind::project;
  const kernel::store::Read_result read = kernel::store::read_store_file(*reopened, bytes, "sample.vsp", &kind, 0);
  if (!read.ok()) {
    error = read.error;
    return nullptr;
  }
  return reopened;
}

}  // namespace kernel_test
