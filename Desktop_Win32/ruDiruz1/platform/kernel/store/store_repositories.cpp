// The base repositories of the open store: adding one and rewriting them all.
#include "platform/kernel/store/store_archive.h"

#include "platform/kernel/store/store_config.h"

namespace kernel {

namespace {

std::vector<std::string> folders_for(const std::string& path, const std::string& repository_folder) {
  return {store::folder_of(path), repository_folder.empty() ? store_config().repositories_path() : repository_folder};
}

}  // namespace

Repository_added Store_archive::add_repository(const std::string& path, bool permanent, std::string& conflicts) {
  m_error.clear();
  m_cause = store::File_error::none;
  conflicts.clear();
  const std::string name = store::file_name_of(path);
  if (name.empty()) return fail(0, "no repository named"), Repository_added::failed;
  if (is_repository_loaded(name)) return Repository_added::already_loaded;
  const std::vector<std::string> folders = folders_for(path, m_repository_folder);
  // The repository and its chain are read alone first: the open store changes
  // only when all of it reads and nothing in it clashes with the store.
  qStore scratch;
  std::vector<std::string> chain;
  if (!load_repository(scratch, name, folders, chain)) return Repository_added::failed;
  const std::string& document = m_store->layer(0).name;
  if (!document.empty() && scratch.find_layer(document) > 0) return Repository_added::contains_document;
  for (const qType* type : scratch.resources().types()) {
    // a layer the store has already brings the same types
    if (m_store->find_layer(scratch.layer(type->origin()).name) > 0) continue;
    const qType* by_name = m_store->resources().find_type(type->GetName());
    const qType* by_id = m_store->resources().find_type(type->GetId());
    for (const qType* other : {by_name, by_id == by_name ? nullptr : by_id}) {
      if (!other) continue;
      conflicts += type->GetName() + " (" + std::to_string(type->GetId()) + ") of " +
                   scratch.layer(type->origin()).name + " and " + other->GetName() + " (" +
                   std::to_string(other->GetId()) + ") of " + m_store->layer(other->origin()).name + "\n";
    }
  }
  if (!conflicts.empty()) return Repository_added::type_conflicts;
  if (!load_repository(*m_store, name, folders, chain)) return Repository_added::failed;
  if (permanent) m_store->layer(0).uses.push_back(name);
  refresh();
  return Repository_added::added;
}

bool Store_archive::remove_repository(std::size_t layer) {
  m_error.clear();
  m_cause = store::File_error::none;
  if (layer <= 1 || layer >= m_store->layer_count())
    return fail(0, "the first repository of a project is not removed"), false;
  const std::string name = m_store->layer(layer).name;
  for (std::size_t l = 1; l < m_store->layer_count(); ++l) {
    if (l == layer) continue;
    const Store_layer& other = m_store->layer(l);
    for (const std::string& used : other.uses)
      if (names_equal(used, name)) return fail(0, "the repository \"" + other.name + "\" is built on it"), false;
  }
  // The document as it is now, without the name, must read over the other
  // repositories: what of it still uses the repository does not.
  Store_layer& doc = m_store->layer(0);
  const std::vector<std::string> uses = doc.uses;
  std::erase_if(doc.uses, [&](const std::string& used) { return names_equal(used, name); });
  std::string error = "the document still uses it: ";
  if (!document_reads_without(layer, error)) {
    doc.uses = uses;
    return fail(0, error), false;
  }
  // the file still names the repository until the project is saved
  m_saved_changes = ~std::uint64_t{0};
  return true;
}

bool Store_archive::document_reads_without(std::size_t layer, std::string& error) {
  qStore staging;
  std::vector<std::string> chain;
  for (std::size_t l = 1; l < m_store->layer_count(); ++l) {
    if (l == layer) continue;
    const Store_layer& base = m_store->layer(l);
    if (!load_repository(staging, base.name, {store::folder_of(base.path)}, chain)) {
      error = m_error;
      return false;
    }
  }
  const Store_layer& doc = m_store->layer(0);
  // Written as a repository is, without the contents of the modules above the
  // store: reading those back would replace what the modules hold now.
  const auto kind = store::Store_file_kind::repository;
  store::Byte_buffer bytes;
  std::string why;
  if (!store::write_store_layer(*m_store, 0, kind, bytes, why)) {
    error += why;
    return false;
  }
  store::Header_info info;
  store::Read_result r = store::check_header(bytes.bytes(), doc.path, &kind, info);
  if (r.ok()) {
    staging.layer(0).name = doc.name;
    staging.layer(0).path = doc.path;
    r = store::read_checked_store_file(staging, bytes.bytes(), doc.path, info, 0);
  }
  if (!r.ok()) error += r.error;
  return r.ok();
}

Repository_rewrite_check Store_archive::check_repository_files() {
  Repository_rewrite_check check;
  for (std::size_t l = 1; l < m_store->layer_count(); ++l) {
    const Store_layer& layer = m_store->layer(l);
    if (layer.path.empty() || !m_files->exists(layer.path))
      check.not_found.push_back(layer.name);
    else if (m_files->is_read_only(layer.path))
      check.read_only.push_back(layer.path);
  }
  return check;
}

Repository_rewrite Store_archive::rewrite_repository(std::size_t layer) {
  m_error.clear();
  m_cause = store::File_error::none;
  if (layer == 0 || layer >= m_store->layer_count()) return fail(0, "no such repository"), Repository_rewrite::unreadable;
  const Store_layer& old = m_store->layer(layer);
  const std::string path = old.path;
  // Read from its file again over the layers before it (its bases among them),
  // each from where the store found it.
  qStore scratch;
  std::vector<std::string> chain;
  std::string error;
  for (std::size_t l = 1; l <= layer; ++l) {
    const Store_layer& base = m_store->layer(l);
    if (!load_repository(scratch, base.name, {store::folder_of(base.path)}, chain)) return Repository_rewrite::unreadable;
  }
  const int origin = scratch.find_layer(old.name);
  store::Byte_buffer bytes;
  if (origin <= 0 || !store::write_store_layer(scratch, static_cast<std::uint32_t>(origin),
                                              store::Store_file_kind::repository, bytes, error))
    return fail(0, "\"" + path + "\": " + error), Repository_rewrite::unreadable;
  store::Save_lock lock;
  if (!m_files->lock_for_save(path, lock, error)) {
    m_cause = m_files->last_cause();
    return fail(0, error), Repository_rewrite::unwritable;
  }
  store::Replace_options replace;
  replace.lock_held = true;
  if (!m_files->write_file_replace(path, bytes.bytes(), error, replace)) {
    m_cause = m_files->last_cause();
    return fail(0, error), Repository_rewrite::unwritable;
  }
  return Repository_rewrite::done;
}

}  // namespace kernel
