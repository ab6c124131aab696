// Update targets that read their commands as codes, over the one per-thread
// queue of update commands (spreadsheet/sheet/update_commands.h).
// Projector registration of the store's spreadsheet presentations.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "spreadsheet/sheet/update_commands.h"

// A window that takes its update commands as their codes, with the union of
// their class bits (bits 20..27).
class iUpdate_target : public User_assistance_interface {
public:
  virtual void on_update_commands(const std::vector<std::uint32_t>& codes, std::uint32_t command_flags) = 0;
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) final;
};

// --- projectors ---

class Projector_interface {
public:
  virtual ~Projector_interface() = default;
};

struct Presenter_info {
  const void* type = nullptr;  // the presentation item type
  std::uint32_t kind = 0;
  Projector_interface* projector = nullptr;
  void config(const void* t, std::uint32_t k, Projector_interface* p) {
    type = t;
    kind = k;
    projector = p;
  }
  friend bool operator==(const Presenter_info&, const Presenter_info&) = default;
};

struct Projector_registry {
  std::vector<Presenter_info> infos;
};

// The current registration object: constructing one makes it current,
// destroying it clears the instance.
class Register_projector_interface {
public:
  Register_projector_interface();
  Register_projector_interface(const Register_projector_interface&) = delete;
  Register_projector_interface& operator=(const Register_projector_interface&) = delete;
  virtual ~Register_projector_interface();
  virtual void register_projectors(Projector_registry& registry, std::uint32_t flags) = 0;
  static Register_projector_interface* instance() noexcept;
};

// Registers the store projector for spreadsheet presentations of kinds 2 and 3.
class Register_store_projectors : public Register_projector_interface {
public:
  static const void* spreadsheet_type();
  static Projector_interface& store_projector();
  void register_projectors(Projector_registry& registry, std::uint32_t flags) override;
};

// The kernel's list of those who ask for projectors at start-up.
class projectors_controller {
public:
  using Entry = std::function<void(Projector_registry&)>;
  void add(Entry entry) { m_entries.push_back(std::move(entry)); }
  // Each entry, in list order, is answered by the current registration object.
  void register_all(Projector_registry& registry, std::uint32_t flags) const;

private:
  std::vector<Entry> m_entries;
};
