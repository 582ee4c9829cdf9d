#pragma once

#include "platform/os/LocalTime.h"

#include <cstdarg>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class WinFileStream;

enum LogChannel : int32_t {
    LOG_GENERAL = 0,
    LOG_SYSTEM = 1,
    LOG_RESOURCE = 2,
    LOG_ERROR = 3,
    LOG_SCRIPT = 4,
    LOG_QUEST = 5,
    LOG_DIALOG = 6,
    LOG_SCRIPT_PRINT = 8,
};

enum LogSeverity : int32_t {
    LOG_SYSTEM_ERROR = 0,
    LOG_SEVERITY_ERROR = 1,
    LOG_WARNING = 2,
    LOG_INFORMATION = 3,
};

struct LogRecord {
    int32_t channel = LOG_GENERAL;
    int32_t severity = LOG_INFORMATION;
    bool hasText = false; // an empty message keeps no text
    std::string text;
    os::LocalTime time;
};

#define QM_PRINTF(a, b) __attribute__((format(printf, a, b)))

// The message store and its one file. Records stay in memory and reach the file
// at forced flushes; Log::error forces one after each message.
// Thread safety: every member may be called from the main thread and the sound
// streaming thread; the record store is guarded by one lock.
class Log {
public:
    static constexpr int32_t kMessageSize = 16192;
    static constexpr int32_t kLineSize = 16192;
    static constexpr int kCursorCount = 9;

    Log();
    ~Log();
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;

    // The log the printf-style family writes to. Without one set, a quiet
    // process-wide log that never opens a file takes the messages.
    static Log& current();
    static void setCurrent(Log* log);

    static void info(const char* format, ...) QM_PRINTF(1, 2);
    static void warning(const char* format, ...) QM_PRINTF(1, 2);
    static void systemInfo(const char* format, ...) QM_PRINTF(1, 2);
    static bool systemError(const char* format, ...) QM_PRINTF(1, 2);
    static void resourceInfo(const char* format, ...) QM_PRINTF(1, 2);
    static bool resourceError(const char* format, ...) QM_PRINTF(1, 2);
    static bool error(const char* format, ...) QM_PRINTF(1, 2);
    static bool scriptInfo(const char* format, ...) QM_PRINTF(1, 2);
    static bool scriptError(const char* format, ...) QM_PRINTF(1, 2);
    static bool questInfo(const char* format, ...) QM_PRINTF(1, 2);
    static bool questError(const char* format, ...) QM_PRINTF(1, 2);
    static bool dialogInfo(const char* format, ...) QM_PRINTF(1, 2);
    static bool dialogError(const char* format, ...) QM_PRINTF(1, 2);
    static bool scriptPrint(const char* format, ...) QM_PRINTF(1, 2);

    void add(int32_t channel, int32_t severity, const char* text);
    void flush(bool force = true);
    DataStream* output(int32_t channel);
    bool writeLine(int32_t channel, int32_t mode, const os::LocalTime& time, int32_t severity, const char* text);
    void clear();
    void close();

    void setEnabled(bool enabled);
    bool enabled() const;
    // Where the file goes; asked at the first write (the path table's log entry), never
    // while the log's lock is held.
    void setPathSource(std::function<std::string()> source);
    // Keeps at most about count records and textBytes bytes of their texts in memory,
    // dropping the oldest half when either is reached (0: no limit). What is dropped has gone
    // to the file first when the log writes one. The process-wide quiet log is bounded too:
    // before the engine exists, and in the tools, nothing ever writes its records out.
    void limitRecords(size_t count, size_t textBytes = 0);

    // A copy of the records kept, for tests.
    std::vector<LogRecord> records() const;
    size_t recordCount() const;
    // Records are numbered from 0 in the order logged, over the log's life, so that a reader
    // keeps its place while the oldest are dropped. The oldest kept, and the number the next
    // record gets:
    size_t firstRecordNumber() const;
    size_t nextRecordNumber() const;
    // The record of that number; false once it is dropped, and before it is logged.
    bool recordNumbered(size_t number, LogRecord& out) const;

private:
    void addFormatted(int32_t channel, int32_t severity, const char* format, va_list args);
    bool full() const;
    // Writes what is not written yet and drops the older half of the records.
    void dropOlderLocked(const std::string& path);
    std::string pathToOpen() const;
    void flushLocked(const std::string& path);
    DataStream* outputLocked(int32_t channel, const std::string& path);
    bool writeLineLocked(int32_t mode, const os::LocalTime& time, int32_t severity, const char* text,
                         const std::string& path);

    mutable std::recursive_mutex mutex_;
    bool enabled_ = false;
    bool closed_ = false; // after close nothing reopens (and truncates) the file
    bool openFailed_ = false;
    std::vector<LogRecord> records_;
    size_t recordLimit_ = 0;
    size_t textLimit_ = 0;
    size_t textBytes_ = 0;   // of the records kept
    size_t firstNumber_ = 0; // the number of records_[0]
    int32_t cursors_[kCursorCount] = {};
    std::unique_ptr<WinFileStream> file_;
    std::function<std::string()> pathSource_;
};

// printf into a caller's buffer, always cut to fit and zero-terminated.
int formatString(char* buffer, size_t size, const char* format, ...) QM_PRINTF(3, 4);
// printf into a new string, of any length.
std::string formatText(const char* format, ...) QM_PRINTF(1, 2);
std::string formatTextV(const char* format, va_list args);
// Formats and writes the text (without its zero) to a stream; the write's result.
int32_t streamPrintf(DataStream& stream, const char* format, ...) QM_PRINTF(2, 3);

} // namespace qm
