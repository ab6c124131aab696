/*
 * Polls until the watched file opens for reading and then for appending, copies it in blocks to
 * the destination and removes the source once the copy has succeeded. Each request_update call is
 * at most one poll, and the whole copy runs inside the poll that finds the file ready. The job
 * ends through finish, which publishes the result, closes the job and tells the listener.
 */
#include "assistance/printout_monitor_job.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "assistance/asr_message.h"
#include "platform/viz_os/file_names.h"
#include "platform/zoZE010/vq_string.h"

Printout_monitor_job::Printout_monitor_job(std::string watched_path, std::string destination_path,
                                           std::uint32_t timeout_ms)
    : Animation_job(false),
      tick(asr_tick_count),
      m_watched(std::move(watched_path)),
      m_destination(std::move(destination_path)),
      m_timeout_ms(timeout_ms) {}

void Printout_monitor_job::finish(int result) {
  // The result goes in before the stage, so a thread that reads done from stage() also gets the
  // final result().
  m_result.store(result, std::memory_order_release);
  m_stage.store(done, std::memory_order_release);
  close();
  tell(done, result);
}

void Printout_monitor_job::request_update() {
  if (is_closed()) return;
  const std::uint32_t now = tick();
  // Unsigned subtraction survives a wrap of the tick counter: 0x100 - 0xFFFFFF00 is 512, so that
  // poll goes ahead.
  if (m_started && now - m_last_poll_tick < poll_interval_ms) return;
  m_last_poll_tick = now;
  if (!m_started) {
    m_started = true;
    m_start_tick = now;
  }
  bool ready = true;
  // Mode "a" creates a missing file, so the read probe has to succeed first.
  if (!m_seen) {
    if (std::FILE* f = viz_os::open_file(m_watched, "r")) {
      std::fclose(f);
      m_seen = true;
    } else {
      ready = false;
    }
  }
  if (ready) {
    // appending fails while the writer still holds the file
    if (std::FILE* f = viz_os::open_file(m_watched, "a"))
      std::fclose(f);
    else
      ready = false;
  }
  if (!ready) {
    if (now - m_start_tick > m_timeout_ms) finish(timed_out);
    return;
  }
  // With equal paths the file is already in place; opening it with "wb" would empty it.
  if (m_watched.size() == m_destination.size() && string_collate_fun(m_watched.c_str(), m_destination.c_str()) == 0) {
    finish(copied);
    return;
  }
  m_stage.store(copying, std::memory_order_release);
  tell(copying, copied);
  int result = copied;
  std::FILE* in = viz_os::open_file(m_watched, "rb");
  if (!in) {
    result = open_failed;
  } else if (std::FILE* out = viz_os::open_file(m_destination, "wb"); !out) {
    std::fclose(in);
    result = create_failed;
  } else {
    char block[512];
    bool written = true;
    for (std::size_t n; (n = std::fread(block, 1, sizeof block, in)) > 0;)
      if (std::fwrite(block, 1, n, out) != n) {
        written = false;
        break;
      }
    std::fclose(in);
    // fclose writes out buffered data, so a full disk may show only here.
    if (std::fclose(out) != 0) written = false;
    if (!written) result = create_failed;
  }
  // the print file goes only once it is safe at its destination
  if (result == copied) {
    if (const auto path = viz_os::path_from_utf8(m_watched)) {
      std::error_code ec;
      std::filesystem::remove(*path, ec);
    }
  }
  finish(result);
}
