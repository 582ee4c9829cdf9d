/*
 * Sums start-up durations by part name and closes them with the time up to the end of the first
 * frame. The first firstFrameDone() fixes the total, which report() reads, and then writes the
 * line if the environment names a path.
 */
#include "engine/StartupTimes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace qm {
namespace {

double milliseconds(StartupTimes::Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void appendTime(std::string& line, const std::string& name, StartupTimes::Clock::duration d)
{
    char value[32];
    std::snprintf(value, sizeof value, "%.1f", milliseconds(d));
    if (!line.empty())
        line += ' ';
    line += name + '=' + value;
}

} // namespace

void StartupTimes::add(const std::string& part, Clock::duration spent)
{
    // A linear search over a plain list, because the list's order is also the report's order.
    for (auto& [name, total] : parts_) {
        if (name == part) {
            total += spent;
            return;
        }
    }
    parts_.emplace_back(part, spent);
}

void StartupTimes::firstFrameDone()
{
    if (done_)
        return;
    // Set before the early returns, so a missing path or a failed open is not tried again on later
    // frames.
    done_ = true;
    total_ = Clock::now() - start_;
    const char* path = std::getenv("QM_STARTUP_TIMES");
    if (!path || !*path)
        return;
    // Non-blocking: a FIFO nobody reads is skipped rather than waited on.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const std::string line = report() + "\n";
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written; // a report that cannot be written changes nothing in the run
    ::close(fd);
}

std::string StartupTimes::report() const
{
    std::string line;
    // Until firstFrameDone() has run the total is still zero, and this part reads
    // "first_frame=0.0".
    appendTime(line, "first_frame", total_);
    for (const auto& [name, spent] : parts_)
        appendTime(line, name, spent);
    return line;
}

} // namespace qm
