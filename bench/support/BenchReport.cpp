/*
 * Reduces benchmark samples to a median with its range, formats and prints results, and remembers
 * whether a check failed. The failure flag is shared and never cleared, so exitCode belongs after
 * the last check; an unmet goal leaves it alone.
 */
#include "BenchReport.h"

#include <algorithm>
#include <cstdio>

namespace qm::bench {

namespace {

bool failed = false;

std::string format(const char* f, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, f, value);
    return text;
}

} // namespace

Spread spreadOf(std::vector<double> samples)
{
    Spread s;
    if (samples.empty())
        return s;
    std::sort(samples.begin(), samples.end());
    const size_t n = samples.size();
    // An even count averages the two middle samples: 1, 2, 3, 4 give 2.5.
    s.median = n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
    s.low = samples.front();
    s.high = samples.back();
    return s;
}

Spread Interleaved::ratio() const
{
    std::vector<double> ratios;
    // Pairs samples by repeat, ignoring unpaired ones and zero divisors: a = {2, 6}, b = {1, 2}
    // give ratios 2 and 3.
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (b[i] > 0)
            ratios.push_back(a[i] / b[i]);
    return spreadOf(ratios);
}

std::string formatSpread(const Spread& s, const char* f, double scale)
{
    return format(f, s.median * scale) + " (" + format(f, s.low * scale) + "-" + format(f, s.high * scale) + ")";
}

void printGoal(const std::string& benchmark, const std::string& figure, const std::string& goal, bool met)
{
    std::printf("GOAL|%s|%s|%s|%s\n", benchmark.c_str(), figure.c_str(), goal.c_str(), met ? "met" : "not met");
    std::fflush(stdout);
}

bool check(bool same, const std::string& what)
{
    if (!same) {
        std::printf("CHECK FAILED: %s\n", what.c_str());
        std::fflush(stdout);
        failed = true;
    }
    return same;
}

int exitCode()
{
    return failed ? 1 : 0;
}

} // namespace qm::bench
