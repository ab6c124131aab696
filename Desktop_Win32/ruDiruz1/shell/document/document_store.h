#pragma once
// What the project document asks of the store archive: open, convert, save and
// unload, with the result codes it dispatches on. The kernel's archive is the real
// one; tests put their own behind the same face.

#include <cstdint>
#include <string>

#include "platform/kernel/store/store_archive.h"
#include "shell/document/store_service.h"

class iDocument_store {
public:
  virtual ~iDocument_store() = default;

  virtual int open(const std::string& path, const std::string& repository_folder, std::uint32_t mode) = 0;
  virtual int convert(const std::string& path, const std::string& repository_folder, std::uint32_t mode) = 0;
  virtual void after_load() = 0;
  virtual bool read_document(const std::string& path, const std::string& repository_folder) = 0;

  virtual int save(const std::string& path, int mode, std::uint32_t option) = 0;
  virtual void before_write() = 0;
  virtual bool write_document(const std::string& path) = 0;
  virtual void after_write() = 0;

  virtual void unload() = 0;
  virtual void reset() = 0;
  virtual void refresh() = 0;

  [[nodiscard]] virtual kernel::Store_archive_words& words() = 0;
  [[nodiscard]] virtual kernel::Store_archive_auto_save_timer& auto_save_timer() = 0;
  [[nodiscard]] virtual bool is_modified() const = 0;
  [[nodiscard]] virtual std::string last_error() const = 0;
  // A project (or another document file) is open: a closed one leaves nothing to save.
  [[nodiscard]] virtual bool has_document() const = 0;
  // Why the last file the store read or wrote failed.
  [[nodiscard]] virtual kernel::store::File_error last_cause() const = 0;
  [[nodiscard]] virtual bool is_read_only_file(const std::string& path) = 0;
};

// The kernel's archive behind the document's face; the store service is released
// before the archive replaces its store and bound to the new one afterwards.
class Kernel_document_store final : public iDocument_store {
public:
  Kernel_document_store(kernel::Store_archive& archive, Store_service& service) noexcept
      : m_archive(&archive), m_service(&service) {}

  int open(const std::string& path, const std::string& folder, std::uint32_t mode) override {
    Store_replacement replacing(*m_service, *m_archive);
    return m_archive->open(path, folder, mode);
  }
  int convert(const std::string& path, const std::string& folder, std::uint32_t mode) override {
    Store_replacement replacing(*m_service, *m_archive);
    return m_archive->convert(path, folder, mode);
  }
  void after_load() override { m_archive->after_load(); }
  bool read_document(const std::string& path, const std::string& folder) override {
    Store_replacement replacing(*m_service, *m_archive);
    return m_archive->read_document(path, folder);
  }
  int save(const std::string& path, int mode, std::uint32_t option) override {
    return m_archive->save(path, mode, option);
  }
  void before_write() override { m_archive->before_write(); }
  bool write_document(const std::string& path) override { return m_archive->write_document(path); }
  void after_write() override { m_archive->after_write(); }
  void unload() override {
    Store_replacement replacing(*m_service, *m_archive);
    m_archive->unload();
  }
  void reset() override { m_archive->reset(); }
  void refresh() override { m_archive->refresh(); }
  kernel::Store_archive_words& words() override { return m_archive->words; }
  kernel::Store_archive_auto_save_timer& auto_save_timer() override { return m_archive->auto_save_timer; }
  bool is_modified() const override { return m_archive->is_modified(); }
  std::string last_error() const override { return m_archive->last_error(); }
  bool has_document() const override { return m_archive->has_document(); }
  kernel::store::File_error last_cause() const override { return m_archive->last_cause(); }
  bool is_read_only_file(const std::string& path) override { return m_archive->is_read_only_file(path); }

  [[nodiscard]] kernel::Store_archive& archive() noexcept { return *m_archive; }

private:
  kernel::Store_archive* m_archive;
  Store_service* m_service;
};
