/*
 * Ends or stops the process at a named write step for crash tests: arm records the step, and point
 * calls reached only while armed is set.
 */
#include "fault.h"

#include <signal.h>
#include <unistd.h>

#include <string>

namespace dbase::fault {

namespace {
std::string& armedStep() {
    static std::string step;
    return step;
}
bool stopInstead = false;
}  // namespace

namespace detail {
bool armed = false;

void reached(const char* step) {
    if (armedStep() != step) return;
    if (stopInstead) {
        armed = false;  // once
        ::kill(::getpid(), SIGSTOP);
        return;
    }
    ::kill(::getpid(), SIGKILL);
}
}  // namespace detail

void arm(std::string_view step, bool stop) {
    stopInstead = stop;
    armedStep() = std::string(step);
    // An empty step disarms, so point no longer calls reached.
    detail::armed = !step.empty();
}

}  // namespace dbase::fault
