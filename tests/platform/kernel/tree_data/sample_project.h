// The sample project compiled from its sources, over its base repositories.
#pragma once

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/repository_source.h"

namespace kernel_test {

inline std::string read_repository_source(const std::string& name) {
  const std::string root = KAVRA_REPOSITORY_SOURCES "/";
  std::ifstream in(root + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Layers: 0 the project, 1 system.vsr, 2 Kavra20.vsr. Empty error when loaded.
inline std::unique_ptr<kernel::qStore> load_sample_project(std::string& error) {
  auto store = std::make_unique<kernel::qStore>();
  if (read_repository_source("sample.kvs").empty()) {
    error = "no repository sources in " KAVRA_REPOSITORY_SOURCES;
    return nullptr;
  }
  const char* bases[] = {"system", "Kavra20"};
  for (const char* base : bases) {
    kernel::Store_layer layer;
    layer.name = std::string(base) + ".vsr";
    const std::uint32_t origin = store->add_layer(layer);
    if (!kernel::store::compile_source(*store, origin, read_repository_source(std::string(base) + ".kvs"),
                                       std::string(base) + ".kvs", error))
      return nullptr;
    store->layer(origin).read_only = true;
  }
  if (!kernel::store::compile_source(*store, 0, read_repository_source("sample.kvs"), "sample.kvs", error))
    return nullptr;
  return store;
}

}  // namespace kernel_test
