/*
 * Keeps log records in memory and copies them to one text file when flushed. The static
 * printf-style calls format a message and pass it to add on the current log, which stores it;
 * flushLocked later writes the records from the first cursor on, one line each. The file is opened
 * late: pathToOpen asks for the path before the lock is taken, and the path is then carried down
 * to outputLocked, which opens the file. Members ending in Locked expect the caller to hold
 * mutex_. Once closed, a log still stores records but does not open its file again.
 */
#include "core/log/Log.h"

#include "core/file/Directories.h"
#include "core/log/LogFlushSwitch.h"
#include "core/log/LogPaths.h"
#include "core/log/LogReaderScope.h"
#include "core/log/LogStoreHook.h"
#include "core/stream/WinFileStream.h"
#include "platform/os/FileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

namespace qm {
namespace {

// Indexed by severity 0 to 3; padded to one width so that the messages line up in the file.
const char* const kSeverityText[] = {" SysError |", " Error    |", " Warning  |", " Info     |"};

// Set by the main thread; read by any thread that logs.
std::atomic<Log*> g_current{nullptr};
std::atomic<bool> g_flushEachRecord{false};

// With 4096 records kept, the next add drops 2048 and then stores its own, leaving 2049.
constexpr size_t kQuietRecordLimit = 4096;

// A test's step in Log::add (setLogBeforeStoreHook). Never destroyed, as the quiet log.
std::function<void(const char*)>& beforeStore()
{
    static auto* const hook = new std::function<void(const char*)>;
    return *hook;
}

// Never destroyed: static objects log from their destructors, after function-local
// statics made later than them are gone.
Log& quietLog()
{
    static Log* const log = [] {
        auto* made = new Log;
        made->limitRecords(kQuietRecordLimit);
        return made;
    }();
    return *log;
}

} // namespace

Log::Log()
{
    records_.reserve(1024);
}

Log::~Log()
{
    Log* self = this;
    // Unsets the current log only if it is this one; another log set meanwhile stays.
    g_current.compare_exchange_strong(self, nullptr);
    // clear writes out what is pending, while close discards it, so this order must stay.
    clear();
    close();
}

Log& Log::current()
{
    Log* log = g_current.load();
    return log ? *log : quietLog();
}

void Log::setCurrent(Log* log)
{
    g_current = log;
}

// A macro, since va_start must run in the variadic function itself and name its last fixed
// parameter, format.
#define QM_LOG_CALL(channel, severity)                                                                 \
    va_list args;                                                                                      \
    va_start(args, format);                                                                            \
    current().addFormatted(channel, severity, format, args);                                           \
    va_end(args)

void Log::info(const char* format, ...) { QM_LOG_CALL(LOG_GENERAL, LOG_INFORMATION); }
void Log::warning(const char* format, ...) { QM_LOG_CALL(LOG_GENERAL, LOG_WARNING); }
void Log::systemInfo(const char* format, ...) { QM_LOG_CALL(LOG_SYSTEM, LOG_INFORMATION); }
// The bool members return false in every case, so a caller can log and report failure in one
// return statement.
bool Log::systemError(const char* format, ...) { QM_LOG_CALL(LOG_SYSTEM, LOG_SYSTEM_ERROR); return false; }
void Log::resourceInfo(const char* format, ...) { QM_LOG_CALL(LOG_RESOURCE, LOG_INFORMATION); }
bool Log::resourceError(const char* format, ...) { QM_LOG_CALL(LOG_RESOURCE, LOG_SYSTEM_ERROR); return false; }
bool Log::scriptInfo(const char* format, ...) { QM_LOG_CALL(LOG_SCRIPT, LOG_INFORMATION); return false; }
bool Log::scriptError(const char* format, ...) { QM_LOG_CALL(LOG_SCRIPT, LOG_SEVERITY_ERROR); return false; }
bool Log::questInfo(const char* format, ...) { QM_LOG_CALL(LOG_QUEST, LOG_INFORMATION); return false; }
bool Log::questError(const char* format, ...) { QM_LOG_CALL(LOG_QUEST, LOG_SEVERITY_ERROR); return false; }
bool Log::dialogInfo(const char* format, ...) { QM_LOG_CALL(LOG_DIALOG, LOG_INFORMATION); return false; }
bool Log::dialogError(const char* format, ...) { QM_LOG_CALL(LOG_DIALOG, LOG_SEVERITY_ERROR); return false; }
bool Log::scriptPrint(const char* format, ...) { QM_LOG_CALL(LOG_SCRIPT_PRINT, LOG_INFORMATION); return false; }

bool Log::error(const char* format, ...)
{
    QM_LOG_CALL(LOG_ERROR, LOG_SEVERITY_ERROR);
    // The message is stored first, so this flush covers it too.
    current().flush(true);
    return false;
}

#undef QM_LOG_CALL

void Log::addFormatted(int32_t channel, int32_t severity, const char* format, va_list args)
{
    char message[kMessageSize];
    // A missing or empty format becomes an empty text, which add stores as a record without text.
    if (!format || !*format)
        message[0] = '\0';
    else
        std::vsnprintf(message, sizeof message, format, args); // cuts an over-long message
    add(channel, severity, message);
}

// Any thread; the one that finds the log full before its file is open asks for the path.
void Log::add(int32_t channel, int32_t severity, const char* text)
{
    LogRecord record;
    record.channel = channel;
    record.severity = severity;
    // Null and empty texts are stored alike; flushLocked writes a placeholder line for them.
    record.hasText = text && *text;
    if (record.hasText)
        record.text = text;
    // Taken when the message is logged, as the line may be written much later.
    record.time = os::localTime();
    if (const std::function<void(const char*)>& step = beforeStore())
        step(record.text.c_str());
    std::unique_lock lock(mutex_);
    if (full()) {
        // Records about to be dropped go to the file first. Whether they must is seen under the
        // lock, since another thread may have filled the log; the path is asked for without it.
        std::string path;
        // With the file open no path is needed, so the lock is kept throughout.
        if (!file_) {
            lock.unlock();
            path = pathToOpen();
            lock.lock();
        }
        // Checked again, since another thread may have dropped records while the lock was free.
        if (full())
            dropOlderLocked(path);
    }
    // Counted before the move below, which may leave record.text empty.
    textBytes_ += record.text.size();
    records_.push_back(std::move(record));
    // Still under the lock, so that the number computed here belongs to the record just stored.
    LogReaderScope::noteAdded(*this, firstNumber_ + records_.size() - 1);
    if (g_flushEachRecord && file_)
        flushLocked({}); // the open file needs no path
}

bool Log::full() const
{
    // add calls this with the lock already held, which works only because mutex_ is recursive.
    std::lock_guard lock(mutex_);
    // Tested before the new text is counted, so the total can pass the limit: with a limit of 100
    // and 90 bytes kept, a 50-byte text still goes in and makes 140; the next add then drops.
    return (recordLimit_ > 0 && records_.size() >= recordLimit_) || (textLimit_ > 0 && textBytes_ >= textLimit_);
}

// The older half goes at once, so that dropping stays rare.
void Log::dropOlderLocked(const std::string& path)
{
    flushLocked(path);
    // Half, rounded down, but at least one if there is one: 4096 gives 2048, 5 gives 2, 1 gives 1.
    // Without the minimum a limit of 1 would never drop anything.
    const size_t dropped = std::max<size_t>(records_.size() / 2, std::min<size_t>(records_.size(), 1));
    for (size_t i = 0; i < dropped; ++i)
        textBytes_ -= records_[i].text.size();
    records_.erase(records_.begin(), records_.begin() + std::ptrdiff_t(dropped));
    // Keeps a record's number equal to firstNumber_ plus its index after the remaining ones have
    // moved down.
    firstNumber_ += dropped;
    // Cursors are indexes into records_, so they move down too: 3000 becomes 952 after 2048 are
    // dropped. One that lay within the dropped part, as can happen while the log is disabled,
    // restarts at 0.
    for (int32_t& cursor : cursors_)
        cursor = cursor > int32_t(dropped) ? cursor - int32_t(dropped) : 0;
}

void Log::limitRecords(size_t count, size_t textBytes)
{
    // Nothing is dropped here; the next add does it, and only one half at a time. With 10000
    // records and a new limit of 1000, that add leaves 5001.
    std::lock_guard lock(mutex_);
    recordLimit_ = count;
    textLimit_ = textBytes;
}

void setLogFlushEachRecord(bool each)
{
    g_flushEachRecord = each;
}

void setLogBeforeStoreHook(std::function<void(const char* text)> hook)
{
    beforeStore() = std::move(hook);
}

// The file's path when it still has to be opened; the source is called without the lock,
// since it reads other objects (the path table) that may log or wait themselves.
std::string Log::pathToOpen() const
{
    // A source that logs would ask again from inside itself.
    thread_local bool asking = false;
    // The empty result leaves the file unopened for this call. The flag belongs to the thread and
    // is shared by all logs, so other threads can still ask.
    if (asking)
        return {};
    // Copied under the lock, so that the call below stays valid if setPathSource replaces the
    // source meanwhile.
    std::function<std::string()> source;
    {
        std::lock_guard lock(mutex_);
        if (file_ || closed_ || openFailed_ || !pathSource_)
            return {};
        source = pathSource_;
    }
    asking = true;
    std::string path = source();
    asking = false;
    return path;
}

void Log::flush(bool force)
{
    (void)force; // every caller forces
    const std::string path = pathToOpen();
    std::lock_guard lock(mutex_);
    flushLocked(path);
}

void Log::flushLocked(const std::string& path)
{
    // The cursors stay put while disabled, so records still kept are written by the first flush
    // after enabling.
    if (!enabled_)
        return;
    const auto count = int32_t(records_.size());
    for (int32_t i = cursors_[0]; i < count; ++i) {
        const LogRecord& r = records_[size_t(i)];
        writeLineLocked(0, r.time, r.severity, r.hasText ? r.text.c_str() : "INVALID MESSAGE (EXCEPTION)", path);
    }
    // The cursors advance whether or not the lines could be written, so a later flush does not try
    // these records again.
    for (int32_t& cursor : cursors_)
        cursor = count;
}

DataStream* Log::output(int32_t channel)
{
    // Only channel 0 can open the file; other channels get the stream only when it is already
    // open.
    const std::string path = channel == 0 ? pathToOpen() : std::string();
    std::lock_guard lock(mutex_);
    return outputLocked(channel, path);
}

DataStream* Log::outputLocked(int32_t channel, const std::string& path)
{
    if (file_)
        return file_.get();
    if (channel != 0 || closed_ || openFailed_ || !pathSource_)
        return nullptr;
    if (path.empty())
        return nullptr;
    // An older file at this path is removed, so the log starts afresh.
    if (os::fileExists(path))
        os::deleteFile(path);
    createDirectoriesForFile(path);
    file_ = WinFileStream::openForWriting(path);
    if (!file_) {
        // Remembered, so that later writes neither ask for the path nor try to open the file
        // again.
        openFailed_ = true;
        return nullptr;
    }
    streamPrintf(*file_, "Source from [%s]\r\n\r\n\r\n", nativePathsIn(path).c_str());
    return file_.get();
}

// Writes straight to the file: the line is not stored as a record, the enabled flag is not
// consulted, and records still pending are not written ahead of it.
bool Log::writeLine(int32_t channel, int32_t mode, const os::LocalTime& time, int32_t severity, const char* text)
{
    (void)channel;
    const std::string path = pathToOpen();
    std::lock_guard lock(mutex_);
    return writeLineLocked(mode, time, severity, text, path);
}

bool Log::writeLineLocked(int32_t mode, const os::LocalTime& time, int32_t severity, const char* text,
                          const std::string& path)
{
    DataStream* stream = outputLocked(0, path);
    if (!stream)
        return false;
    // The file names files by their real paths; the records keep the engine's form.
    const std::string shown = nativePathsIn(text);
    char line[kLineSize];
    if (mode == 0) {
        char stamp[128];
        formatString(stamp, sizeof stamp, "%04i-%02i-%02i %02i-%02i-%02i", time.year, time.month, time.day, time.hour,
                     time.minute, time.second);
        // A severity outside the table gets no label instead of reading past its ends.
        const char* severityText = severity >= 0 && severity <= 3 ? kSeverityText[severity] : "";
        formatString(line, sizeof line, "%s %s %s\r\n", stamp, severityText, shown.c_str());
    } else {
        formatString(line, sizeof line, "%s\r\n", shown.c_str());
    }
    // Measured in the buffer, because formatString returns the uncut length, which can exceed it.
    // A full buffer holds 16191 characters, so the break goes to indexes 16189 and 16190; a line
    // that just fits already ends that way and is unchanged.
    auto length = int32_t(std::strlen(line));
    if (length == kLineSize - 1) { // cut: keep the line break
        line[kLineSize - 3] = '\r';
        line[kLineSize - 2] = '\n';
    }
    stream->write(line, length);
    return true;
}

void Log::clear()
{
    const std::string path = pathToOpen();
    std::lock_guard lock(mutex_);
    flushLocked(path);
    // Numbers go on after a clear, so a reader holding an old number gets no record instead of a
    // newer one.
    firstNumber_ += records_.size();
    records_.clear();
    records_.shrink_to_fit();
    textBytes_ = 0;
    for (int32_t& cursor : cursors_)
        cursor = 0;
}

void Log::close()
{
    // Whatever was not flushed before is discarded unwritten.
    std::lock_guard lock(mutex_);
    file_.reset();
    closed_ = true;
    firstNumber_ += records_.size();
    records_.clear();
    textBytes_ = 0;
    for (int32_t& cursor : cursors_)
        cursor = 0;
}

void Log::setEnabled(bool enabled)
{
    std::lock_guard lock(mutex_);
    enabled_ = enabled;
}

bool Log::enabled() const
{
    std::lock_guard lock(mutex_);
    return enabled_;
}

void Log::setPathSource(std::function<std::string()> source)
{
    // A new source does not undo a failed open or a close.
    std::lock_guard lock(mutex_);
    pathSource_ = std::move(source);
}

std::vector<LogRecord> Log::records() const
{
    std::lock_guard lock(mutex_);
    return records_;
}

size_t Log::recordCount() const
{
    std::lock_guard lock(mutex_);
    return records_.size();
}

size_t Log::firstRecordNumber() const
{
    std::lock_guard lock(mutex_);
    return firstNumber_;
}

size_t Log::nextRecordNumber() const
{
    std::lock_guard lock(mutex_);
    return firstNumber_ + records_.size();
}

bool Log::recordNumbered(size_t number, LogRecord& out) const
{
    std::lock_guard lock(mutex_);
    // The first test keeps the unsigned subtraction from wrapping. With firstNumber_ 2048 and 2049
    // records, 2048 to 4096 are found and 4097 is not.
    if (number < firstNumber_ || number - firstNumber_ >= records_.size())
        return false;
    out = records_[number - firstNumber_];
    return true;
}

int formatString(char* buffer, size_t size, const char* format, ...)
{
    if (!buffer || size == 0 || !format || !*format)
        return 0;
    va_list args;
    va_start(args, format);
    // The result is the length before cutting: "abcdef" into 4 bytes stores "abc" and returns 6.
    const int n = std::vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

std::string formatTextV(const char* format, va_list args)
{
    va_list copy;
    // Measuring uses up an argument list, so it works on a copy and leaves args for the second
    // pass.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n <= 0)
        return {};
    std::string text(size_t(n), '\0');
    // The extra byte is the terminating zero, which lands on the string's own: for "abc", n is 3
    // and the size passed is 4.
    std::vsnprintf(text.data(), size_t(n) + 1, format, args);
    return text;
}

std::string formatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string text = formatTextV(format, args);
    va_end(args);
    return text;
}

int32_t streamPrintf(DataStream& stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const std::string text = formatTextV(format, args);
    va_end(args);
    return stream.write(text.data(), int32_t(text.size()));
}

} // namespace qm
