/*
 * Turns the store's open result into what the document and the host must do. OnOpenDocument resets
 * two open-state bits, lets the store try the path, then keeps the loaded file, converts it,
 * reports a failure, asks for a close, or falls through to reading it as an ordinary document.
 * Each of its returns leaves its outcome in m_last_road, because several different outcomes share
 * the same bool.
 */
#include "shell/document/project_document_rules.h"

#include <cctype>

#include "platform/kernel/store/archive_codes.h"
#include "platform/kernel/store/store_file.h"
#include "platform/kernel/transactions/qserver_exception.h"
#include "shell/document/document_paths.h"
#include "shell/document/document_texts.h"

namespace {

// Compares the last four characters without regard to case, so "Parts.VSR" matches; a path under
// four characters is turned down before substr could be given a wrapped start.
bool has_repository_extension(const std::string& path) {
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".vsr";
}

}  // namespace

std::string check_document_failed_message(int code, const std::string& detail) {
  if (code == kernel::document_check::newer_system) return std::string(text_system_files_older) + "  (" + detail + ")";
  return kernel::store::check_document_failed_text(code, detail);
}

// Always returns false, so a caller can return its result directly; the road is already set to
// failed by then.
bool Project_document_rules::report_open_failure(const std::string& path) {
  std::string reason = m_store->last_error();
  if (reason.empty()) reason = "the file is damaged or not a store file";
  m_host->show_message(TitleFromPath(path) + text_not_opened + reason);
  m_last_road = Open_road::failed;
  return false;
}

bool Project_document_rules::OnOpenDocument(const std::string& path) {
  auto& words = m_store->words();
  // The reference reaches the store's own words, so both bits are down before the open runs, and
  // finish_loaded later tests the state as the open or conversion left it.
  words.open_state &=
      ~(kernel::archive_open_state::loaded_by_archive | kernel::archive_open_state::closed_keep_running);
  const bool stay_open = (words.mode & kernel::archive_mode::stay_open) != 0;

  int result;
  try {
    result = m_store->open(path, m_host->default_repository_path(), 0);
  } catch (const kernel::qserver_exception&) {
    // An exception from the transaction server takes the same way out as a close result.
    result = kernel::open_close_application;
  }

  // Leaves before set_title, so a close request does not rename the document. The return value is
  // the stay_open bit, and the road tells the caller that a close was asked for.
  if (result == kernel::open_close_application) {
    m_host->set_application_closing();
    m_host->post_close_main_window();
    m_last_road = Open_road::close_request;
    return stay_open;
  }
  m_host->set_title(TitleFromPath(path));

  auto finish_loaded = [&] {
    m_host->attach_database(path);
    // Skips the initialisation when the open state says it has been done, so the document is not
    // initialised twice.
    if (!(words.open_state & kernel::archive_open_state::document_initialised))
      m_host->initialize_opened_document(false);
    words.open_state |= kernel::archive_open_state::loaded_by_archive;
    m_last_road = Open_road::loaded;
    return true;
  };

  switch (result) {
    case kernel::open_already_done:
      m_last_road = Open_road::already_done;
      return true;
    case kernel::open_failed:
      // A damaged or unreadable project is named with the archive's reason.
      return report_open_failure(path);
    case kernel::open_loaded:
      return finish_loaded();
    case kernel::open_needs_conversion: {
      int converted;
      // When the host prefers closing, convert is not called at all; that choice and an exception
      // during conversion both end in the close branch below.
      if (m_host->close_instead_of_conversion()) {
        converted = kernel::convert_close_application;
      } else {
        try {
          converted = m_store->convert(path, m_host->default_repository_path(), 0);
        } catch (const kernel::qserver_exception&) {
          converted = kernel::convert_close_application;
        }
      }
      if (converted == kernel::convert_loaded) return finish_loaded();
      if (converted == kernel::convert_close_application) {
        m_host->post_close_main_window();
        m_last_road = Open_road::close_request;
        return false;
      }
      return report_open_failure(path);
    }
    case kernel::open_cannot_open: {
      // Causes none and other carry no useful wording, so the write-protected text stands in for
      // them; any other cause is named.
      const kernel::store::File_error cause = m_store->last_cause();
      m_host->show_message(std::string(text_cannot_open_file) + TitleFromPath(path) +
                           (cause == kernel::store::File_error::none || cause == kernel::store::File_error::other
                                ? std::string(text_write_protected)
                                : text_because + std::string(kernel::store::file_error_text(cause)) + "."));
      if (!stay_open) {
        m_host->set_application_closing();
        m_host->post_close_main_window();
      }
      m_last_road = Open_road::failed;
      return false;
    }
    default:
      break;
  }

  // An ordinary document file.
  if (has_repository_extension(path) && !m_host->ask_yes_no(text_open_repository_question)) {
    m_last_road = Open_road::failed;
    return false;
  }
  // after_load and the initialisation run only once the read has succeeded, and in this order.
  if (!m_store->read_document(path, m_host->default_repository_path())) return report_open_failure(path);
  m_store->after_load();
  m_host->initialize_opened_document(false);
  m_last_road = Open_road::ordinary_file;
  return true;
}
