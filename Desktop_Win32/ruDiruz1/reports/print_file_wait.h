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

class Printout_monitor_job;

// Answers the job's result: 0 copied, 1 the print file could not be read, 2
// the destination could not be made, 3 time-out. `post` hands the job to the
// animator (the program's animation threads by default).
int wait_for_print_file(const std::string& destination, const std::string& print_file, std::uint32_t timeout_ms,
                        std::function<void(std::shared_ptr<Printout_monitor_job>)> post = {},
                        std::uint32_t grace_ms = 5000);
