/*
 * Turns a batch of update commands into plain codes for a target, and fills a registry with
 * projector entries through one current registration object. That object is a file-wide pointer
 * set by the constructor, so it must exist before register_all runs.
 */
#include "spreadsheet/presentation/update_queue.h"

void iUpdate_target::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) {
  if (!batch) return;
  const std::vector<std::uint32_t> codes = update_command_codes(*batch);
  // Codes and class bits are taken out first because the batch is freed before the target is
  // called.
  const std::uint32_t flags = batch->class_bits;
  batch.reset();
  on_update_commands(codes, flags);
}

// --- projectors ---

namespace {
Register_projector_interface* g_registration = nullptr;
}

Register_projector_interface::Register_projector_interface() { g_registration = this; }

Register_projector_interface::~Register_projector_interface() {
  // An older object that dies after a newer one was made leaves the newer one current.
  if (g_registration == this) g_registration = nullptr;
}

Register_projector_interface* Register_projector_interface::instance() noexcept { return g_registration; }

const void* Register_store_projectors::spreadsheet_type() {
  // Only the address matters: it is the unique key of the type.
  static const char itspreadsheet = 0;
  return &itspreadsheet;
}

Projector_interface& Register_store_projectors::store_projector() {
  static Projector_interface projector;
  return projector;
}

void Register_store_projectors::register_projectors(Projector_registry& registry, std::uint32_t flags) {
  if (!(flags & 1)) return;
  Presenter_info info;
  info.config(spreadsheet_type(), 2, &store_projector());
  registry.infos.push_back(info);
  registry.infos.push_back({spreadsheet_type(), 3, &store_projector()});
}

void projectors_controller::register_all(Projector_registry& registry, std::uint32_t flags) const {
  for (const Entry& e : m_entries) {
    // The current object registers once per entry, ahead of the entry's own call.
    if (Register_projector_interface* r = Register_projector_interface::instance())
      r->register_projectors(registry, flags);
    if (e) e(registry);
  }
}
