#pragma once

#include <chrono>
#include <string>
#include <utility>
#include <vector>

namespace qm {

// How long the start-up took, to the end of the first frame, and its parts. When
// QM_STARTUP_TIMES names a file (or a FIFO a reader holds open), the end of the first
// frame writes one line there: "first_frame=<ms>" and "<part>=<ms>" for each part, in
// the order they were first timed. Nothing is written without it.
class StartupTimes {
public:
    using Clock = std::chrono::steady_clock;

    StartupTimes() : start_(Clock::now()) {}

    // Adds the time spent to a part (a part timed twice sums).
    void add(const std::string& part, Clock::duration spent);
    template <class F>
    auto time(const std::string& part, F&& work)
    {
        const Clock::time_point begin = Clock::now();
        struct Stop {
            StartupTimes& times;
            const std::string& part;
            Clock::time_point begin;
            ~Stop() { times.add(part, Clock::now() - begin); }
        } stop{*this, part, begin};
        return std::forward<F>(work)();
    }

    // The first call ends the start-up and writes the report; later calls do nothing.
    void firstFrameDone();
    bool done() const { return done_; }
    // The report line (without its line break).
    std::string report() const;

private:
    Clock::time_point start_;
    Clock::duration total_{};
    std::vector<std::pair<std::string, Clock::duration>> parts_;
    bool done_ = false;
};

} // namespace qm
