// Build step: compiles a store source into a repository, template or project file.
//   kavra_store_compile SOURCE OUTPUT [REPOSITORY_FOLDER]
// The repositories the source uses are read from REPOSITORY_FOLDER (default: the
// output's folder).
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_file.h"

using namespace kernel;
using namespace kernel::store;

namespace {
int fail(const std::string& message) {
  std::fprintf(stderr, "kavra_store_compile: %s\n", message.c_str());
  return 1;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) return fail("usage: kavra_store_compile SOURCE OUTPUT [REPOSITORY_FOLDER]");
  const std::string source = argv[1], output = argv[2];
  const std::string folder = argc == 4 ? argv[3] : folder_of(output);
  File_system files;
  std::vector<std::uint8_t> bytes;
  std::string error;
  if (!files.read_file(source, bytes, error)) return fail(error);
  const std::string text(bytes.begin(), bytes.end());
  Source_header header;
  // The header is read ahead of the full compile because it tells which repositories must be
  // loaded first.
  if (!read_source_header(text, source, header, error)) return fail(error);
  // The file name must equal the name in the source exactly: a source naming "large.vsp" cannot be
  // compiled to "big.vsp".
  if (file_name_of(output) != header.name)
    return fail(source + ": names the store \"" + header.name + "\" but the output is \"" + output + "\"");

  qStore store;
  const Store_file_kind repository = Store_file_kind::repository;
  for (const auto& name : header.uses) {
    const std::string path = join_path(folder, name);
    std::vector<std::uint8_t> repo;
    if (!files.read_file(path, repo, error)) return fail(error);
    // Layer 0 is the store being compiled; each used repository gets a further layer, in the order
    // the source lists them.
    std::uint32_t origin =
        store.add_layer(Store_layer{name, path, static_cast<std::uint8_t>(repository), false, 1, {}, {}});
    auto r = read_store_file(store, repo, path, &repository, origin);
    if (!r.ok()) return fail(r.error);
    // Set only after the contents are read in, and before the source is compiled into layer 0.
    store.layer(origin).read_only = true;
  }
  store.layer(0).name = header.name;
  store.layer(0).uses = header.uses;
  if (!compile_source(store, 0, text, source, error)) return fail(error);
  std::vector<std::uint8_t> out;
  if (!write_store_layer(store, 0, header.kind, out, error)) return fail(error);
  // Every failure above returns before this point, so a source that does not compile leaves an
  // existing output file as it was.
  if (!files.write_file_replace(output, out, error)) return fail(error);
  return 0;
}
