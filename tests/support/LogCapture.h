#pragma once

#include "core/log/Log.h"

#include <string>
#include <vector>

namespace qm::test {

// Routes the log calls of one test to a private log and hands back the texts.
class LogCapture {
public:
    LogCapture() { Log::setCurrent(&log_); }
    ~LogCapture() { Log::setCurrent(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> texts() const
    {
        std::vector<std::string> out;
        for (const LogRecord& record : log_.records())
            out.push_back(record.text);
        return out;
    }

private:
    Log log_;
};

} // namespace qm::test
