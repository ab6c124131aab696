#pragma once
// Waiting for a print file: the monitor job goes to the animator thread,
// the calling (printing) thread looks at its closed flag every 100 ms. The
// wait is bounded: when the job has not closed a few seconds past its own
// time-out (no animator to run it), the job is closed and the wait answers
// a time-out.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assistance/printout_monitor_job.h"

class Main_thread_call;
namespace User_assistance {
class User_assistance_center;
}


// Answers the job's result: 0 copied, 1 the print file could not be read, 2
// the destination could not be made, 3 time-out. `post` hands the job to the
// animator (the program's animation threads by default).
int wait_for_print_file(const std::string& destination, const std::string& print_file, std::uint32_t timeout_ms,
                        std::function<void(std::shared_ptr<Printout_monitor_job>)> post = {},
                        std::uint32_t grace_ms = 5000);

// Hands the monitor job to the animator and answers at once; the job tells
// `report` in the animator thread when the copy starts and when it ends
// (with the result). The job is answered so that a caller can still look.
std::shared_ptr<Printout_monitor_job> watch_print_file(
    const std::string& destination, const std::string& print_file, std::uint32_t timeout_ms,
    std::function<void(Printout_monitor_job::Stage stage, int result)> report,
    std::function<void(std::shared_ptr<Printout_monitor_job>)> post = {});

// Posts the call to the centre's main-thread queue (code 64); its idle work
// makes the call. The message keeps the target alive until then. False when
// it was dropped.
bool post_main_thread_call(User_assistance::User_assistance_center& centre, std::shared_ptr<Main_thread_call> target,
                           std::int32_t first, std::int32_t second);
