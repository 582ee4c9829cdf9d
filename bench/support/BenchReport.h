#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace qm::bench {

// The middle of a set of samples with its lowest and highest beside it.
struct Spread {
    double median = 0;
    double low = 0;
    double high = 0;
};
Spread spreadOf(std::vector<double> samples);

// Seconds a call takes on the monotonic clock.
template <class Work>
double secondsOf(Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both sides run one after the other `repeats` times, so a busy machine slows both alike;
// each sample is one run's seconds divided by `units` (queries, frames, calls).
struct Interleaved {
    std::vector<double> a;
    std::vector<double> b;
    Spread first() const { return spreadOf(a); }
    Spread second() const { return spreadOf(b); }
    // The median of the per-repeat ratios a / b, with their spread.
    Spread ratio() const;
};
template <class A, class B>
Interleaved interleave(int repeats, double units, A&& sideA, B&& sideB)
{
    Interleaved out;
    for (int r = 0; r < repeats; ++r) {
        out.a.push_back(secondsOf(sideA) / units);
        out.b.push_back(secondsOf(sideB) / units);
    }
    return out;
}

// "12.3 (11.9-13.0)" with the given printf format for each number.
std::string formatSpread(const Spread& s, const char* format, double scale = 1.0);

// One goal line for the bench table: GOAL|<benchmark>|<figure>|<goal>|met or not met.
void printGoal(const std::string& benchmark, const std::string& figure, const std::string& goal, bool met);

// The bench's own check of the work: a difference is printed with what differs and makes
// exitCode() non-zero. Returns `same`.
bool check(bool same, const std::string& what);
int exitCode();

} // namespace qm::bench
