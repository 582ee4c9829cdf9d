#pragma once

#include "support/TempFolder.h"

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm {
class PackageWriter;
}

namespace qm::test {

// How a run of the program ended.
struct ProgramExit {
    bool exited = false; // normally, with code
    int code = -1;
    int signal = 0;
    bool timedOut = false;
    std::string errors; // what it wrote to standard error (sanitizer reports)
};

// How it ended and what it wrote to standard error: the message of a failed expectation.
std::ostream& operator<<(std::ostream& out, const ProgramExit& exit);

// The real program in a temporary folder: bin/ holds the program and its data,
// data/, config/ and run/ are its XDG folders. It runs headless, on a fixed frame clock
// (QM_CLOCK) with the memory sound output (QM_SOUND), so that what it does is the same at any
// load, and every log line reaches the file when it is logged (QM_LOG_FLUSH). A test replaces
// these with setEnvironment ("QM_CLOCK=" for the machine's clock). Time limits only stop a
// hang: one that is met fails the test, naming the line awaited; a failed test shows every
// run's error output and the end of its log.
class ProgramRun {
public:
    using Seconds = std::chrono::duration<double>;

    ProgramRun();
    ~ProgramRun();

    // Copies the built program (or another built program, under the same name) into
    // bin/; with demo set, the demo's data too.
    void install(bool demo, const std::string& program = "quenmire");
    // Writes a file below the temporary folder (relative native path).
    void write(const std::string& relative, const std::string& text);
    std::string native(const std::string& relative = {}) const;
    // A data file qm-mkdata makes of kind from the text, as src/<name>.<extension>; its path.
    // The same file asked again (a package built anew for each run) is not made again.
    std::string makeData(const std::string& kind, const std::string& extension, const std::string& name,
                         const std::string& text);

    // What a test package starts with: the script under its name, and the demo's variables
    // and locale texts.
    bool addScript(PackageWriter& writer, const std::string& name, const std::string& source);
    // A data file qm-mkdata makes of kind from the text, added as name.extension.
    bool addData(PackageWriter& writer, const std::string& kind, const std::string& extension,
                 const std::string& name, const std::string& text);
    // A scene's clear-day sky and its default light set, made by qm-mkdata.
    bool addSceneLighting(PackageWriter& writer, const std::string& scene);

    // An environment entry ("NAME=value") that replaces the headless default of that name.
    void setEnvironment(const std::string& entry) { extraEnvironment_.push_back(entry); }
    // The frame length of the default fixed clock.
    static constexpr const char* kFixedClock = "QM_CLOCK=fixed:0.0166667";
    // No time limit is shorter, whatever a test asks. A limit counts the processor time of the
    // program's main thread, which runs its frames and which a busy machine does not stretch;
    // the renderer's worker threads, as many as the machine has cores, are left out. One
    // asleep in a hang meets five times the limit in wall time.
    static constexpr Seconds kShortestLimit{240};

    // The program's pid, or -1 when it could not be started.
    pid_t launch();
    // SIGTERM to a launched program. A failed launch signals nothing: kill(-1) would reach
    // every process of the user.
    static void terminate(pid_t pid);
    // Waits for the program to end; past the timeout it is killed and the test fails.
    ProgramExit wait(pid_t pid, Seconds timeout);
    ProgramExit run(Seconds timeout) { return wait(launch(), timeout); }
    // Runs it until the log holds the text, then sends SIGTERM and waits.
    ProgramExit runUntilLogged(const std::string& text, Seconds timeout);
    // Waits until the log holds the line (a whole message); past the timeout the test fails,
    // naming the line.
    bool waitForLog(const std::string& text, Seconds timeout) const;
    // The same, with the program's end answering at once: false when it ended first.
    bool waitForLog(pid_t pid, const std::string& text, Seconds timeout) const;
    // Waits until seen answers true (what names it in a failure); the program's end (pid
    // above 0) answers at once. A time limit that is met fails the test.
    bool waitUntil(pid_t pid, const std::function<bool()>& seen, const std::string& what, Seconds timeout) const;
    // Sends SIGTERM once the log holds the line, then waits for the end.
    ProgramExit terminateWhenLogged(pid_t pid, const std::string& text, Seconds timeout);

    // The log file in the user folder (empty when there is none), and its messages
    // without time and severity.
    std::string logPath() const;
    std::vector<std::string> logMessages() const;
    // What a run wrote to standard error.
    std::string errorOutput(pid_t pid) const;

private:
    std::vector<std::string> environment() const;
    // Shows the error output and the log's end of every run when the test has failed.
    void reportFailure() const;

    TempFolder folder_;
    std::map<pid_t, std::string> errorFiles_;
    std::set<pid_t> unwaited_; // killed by the destructor: a failed assertion left them running
    std::vector<std::string> extraEnvironment_;
    std::map<std::string, std::string> made_; // the kind and text of each file made, by path
};

// A file's bytes (none when it cannot be read), and those of a file of the build folder.
std::vector<uint8_t> fileBytes(const std::string& path);
std::vector<uint8_t> builtFile(const std::string& relative);

// Whether the texts appear in the list in this order (others may lie between).
bool inOrder(const std::vector<std::string>& list, const std::vector<std::string>& texts);
bool contains(const std::vector<std::string>& list, const std::string& text);
size_t countStartingWith(const std::vector<std::string>& list, const std::string& prefix);
// The lines, each ended by a line break: a log to show with a failed expectation.
std::string joined(const std::vector<std::string>& lines);
// The rest of the first line that begins with start (empty when none does).
std::string lineAfter(const std::vector<std::string>& lines, const std::string& start);

} // namespace qm::test
