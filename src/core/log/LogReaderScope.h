#pragma once

#include <cstddef>
#include <vector>

namespace qm {

class Log;

// While one lives on a thread, it notes the numbers of the records that thread adds to its log.
// A reader showing the log's records passes over what showing them logged (the console laying
// out a line in a missing font), which it would show and log again at every frame, while what
// other threads log meanwhile (the sound streaming) is shown. The numbers noted are ascending.
class LogReaderScope {
public:
    LogReaderScope(const Log& log, std::vector<size_t>& numbers);
    ~LogReaderScope();
    LogReaderScope(const LogReaderScope&) = delete;
    LogReaderScope& operator=(const LogReaderScope&) = delete;

    // Log::add, on the thread that added the record of that number.
    static void noteAdded(const Log& log, size_t number);

private:
    const Log& log_;
    std::vector<size_t>& numbers_;
    LogReaderScope* outer_;
};

} // namespace qm
