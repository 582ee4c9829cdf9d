#include "ProgramRun.h"

#include "resources/PackageWriter.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <thread>

extern char** environ;

namespace qm::test {
namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool overridden(const std::string& entry)
{
    for (const char* name : {"XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=",
                             "SDL_AUDIODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="})
        if (entry.rfind(name, 0) == 0)
            return true;
    return false;
}

// The entry's name with its "=".
std::string nameOf(const std::string& entry)
{
    return entry.substr(0, entry.find('=') + 1);
}

// Replaces the entry of the same name, or adds it.
void put(std::vector<std::string>& env, const std::string& entry)
{
    const std::string name = nameOf(entry);
    std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
    env.push_back(entry);
}

// Adds the entry unless one of its name is there.
void putDefault(std::vector<std::string>& env, const std::string& entry)
{
    const std::string name = nameOf(entry);
    if (std::none_of(env.begin(), env.end(), [&](const std::string& e) { return e.rfind(name, 0) == 0; }))
        env.push_back(entry);
}

// GCC 12's sanitizer runtime takes a dynamic TLS block (the GL driver's, the movie module's)
// that happens to start 16 bytes into a page for one with a header before it, and records
// the range the two words before it name. The leak check at exit then scans that range and
// its tracer dies of a segmentation fault ("Tracer caught signal 11"). Without the
// interceptor the blocks are found through the thread's own TLS like any heap block.
void withoutTlsInterceptor(std::vector<std::string>& env)
{
    constexpr const char* kOption = "intercept_tls_get_addr=0";
    const auto options = std::find_if(env.begin(), env.end(), [](const std::string& e) {
        return e.rfind("ASAN_OPTIONS=", 0) == 0;
    });
    if (options == env.end())
        env.push_back(std::string("ASAN_OPTIONS=") + kOption);
    else
        *options += std::string(":") + kOption;
}

// The processor time the process's main thread has used (zero when it cannot be read).
ProgramRun::Seconds processorTime(pid_t pid)
{
    const std::string id = std::to_string(pid);
    std::ifstream in("/proc/" + id + "/task/" + id + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t close = stat.rfind(')'); // the command name may hold spaces
    if (close == std::string::npos)
        return {};
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    unsigned long long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) { // fields 14 and 15: user and system ticks
        if (i == 14)
            user = std::strtoull(field.c_str(), nullptr, 10);
        if (i == 15)
            system = std::strtoull(field.c_str(), nullptr, 10);
    }
    return ProgramRun::Seconds(double(user + system) / double(::sysconf(_SC_CLK_TCK)));
}

// A limit that only stops a hang. For a running program it counts the processor time its
// main thread used, which a busy machine does not stretch as it stretches wall time; a
// program that hangs asleep meets the wall-clock backstop, kWallFactor times the limit.
class HangLimit {
public:
    static constexpr int kWallFactor = 5;

    HangLimit(pid_t pid, ProgramRun::Seconds limit)
        : pid_(pid), limit_(limit),
          wallEnd_(std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(pid > 0 ? limit * kWallFactor
                                                                                           : limit))
    {
    }

    bool met() const
    {
        if (std::chrono::steady_clock::now() >= wallEnd_)
            return true;
        return pid_ > 0 && processorTime(pid_) >= limit_;
    }

    std::string describe() const
    {
        std::ostringstream text;
        if (pid_ > 0)
            text << limit_.count() << " s of its main thread's processor time (or "
                 << limit_.count() * kWallFactor << " s)";
        else
            text << limit_.count() << " s";
        return text.str();
    }

private:
    pid_t pid_;
    ProgramRun::Seconds limit_;
    std::chrono::steady_clock::time_point wallEnd_;
};

// Whether the process has ended, without reaping it: wait() still reads its status.
bool ended(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

constexpr size_t kShownLogLines = 40;

} // namespace

std::ostream& operator<<(std::ostream& out, const ProgramExit& exit)
{
    if (exit.timedOut)
        out << "the program hung and was killed";
    else if (exit.exited)
        out << "the program exited with code " << exit.code;
    else
        out << "the program was ended by signal " << exit.signal;
    return out << "; its error output:\n" << exit.errors;
}

ProgramRun::ProgramRun()
{
    for (const char* dir : {"bin", "data", "config", "run"})
        fs::create_directories(native(dir));
}

ProgramRun::~ProgramRun()
{
    for (const pid_t pid : unwaited_) {
        ::kill(pid, SIGKILL);
        while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    reportFailure();
}

void ProgramRun::reportFailure() const
{
    if (!::testing::Test::HasFailure())
        return;
    for (const auto& [pid, file] : errorFiles_)
        std::cout << "Error output of run " << pid << ":\n" << readFile(file) << "\n";
    const std::vector<std::string> log = logMessages();
    const size_t shown = std::min(log.size(), kShownLogLines);
    std::cout << "The log's last " << shown << " lines:\n" << joined({log.end() - long(shown), log.end()});
}

std::string ProgramRun::native(const std::string& relative) const
{
    return relative.empty() ? folder_.native() : folder_.native() + "/" + relative;
}

std::string ProgramRun::makeData(const std::string& kind, const std::string& extension, const std::string& name,
                                 const std::string& text)
{
    const std::string out = native("src/" + name + "." + extension);
    const std::string source = kind + "\n" + text;
    const auto made = made_.find(out);
    if (made != made_.end() && made->second == source && fs::exists(out))
        return out;
    made_.erase(out);
    write("src/" + name + ".txt", text);
    const std::string command = "'" QM_BINARY_DIR "/bin/qm-mkdata' " + kind + " '" + native("src/" + name + ".txt") +
                                "' '" + out + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        ADD_FAILURE() << command;
    else
        made_.emplace(out, source);
    return out;
}

bool ProgramRun::addScript(PackageWriter& writer, const std::string& name, const std::string& source)
{
    return writer.add({".lua", "", name, std::vector<uint8_t>(source.begin(), source.end())}) &&
           writer.add({".ptxt4", "var", "globals", builtFile("demo/text/globals.ptxt4")}) &&
           writer.add({".ptxt4", "loc", "locale", builtFile("demo/text/locale.ptxt4")});
}

bool ProgramRun::addData(PackageWriter& writer, const std::string& kind, const std::string& extension,
                         const std::string& name, const std::string& text)
{
    return writer.add({"." + extension, "", name, fileBytes(makeData(kind, extension, name, text))});
}

bool ProgramRun::addSceneLighting(PackageWriter& writer, const std::string& scene)
{
    const std::string lights = scene + "_default";
    return addData(writer, "sky", "sky", scene, "[day]\n(clear)\nskycolor 1 1 1\n") &&
           addData(writer, "lightset", "ls", lights, "exterior\n diffuse 255 128 0\n");
}

void ProgramRun::install(bool demo, const std::string& program)
{
    const fs::path built = fs::path(QM_BINARY_DIR) / "bin";
    fs::copy_file(built / program, native("bin/quenmire"));
    // The modules the program loads from its own folder (the movie decoder).
    for (const fs::directory_entry& e : fs::directory_iterator(built))
        if (e.path().extension() == ".so")
            fs::copy_file(e.path(), native("bin") + "/" + e.path().filename().native());
    if (!demo)
        return;
    fs::copy_file(built / "data.txt", native("bin/data.txt"));
    fs::copy_file(built / "game.ini", native("bin/game.ini"));
    fs::create_directories(native("bin/data"));
    fs::copy_file(built / "data/demo000.pak", native("bin/data/demo000.pak"));
    fs::copy_file(built / "shaders.0035", native("bin/shaders.0035"));
}

void ProgramRun::write(const std::string& relative, const std::string& text)
{
    fs::create_directories(fs::path(native(relative)).parent_path());
    std::ofstream(native(relative), std::ios::binary) << text;
}

std::vector<std::string> ProgramRun::environment() const
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (!overridden(*e))
            env.emplace_back(*e);
    env.push_back("XDG_DATA_HOME=" + native("data"));
    env.push_back("XDG_CONFIG_HOME=" + native("config"));
    env.push_back("XDG_RUNTIME_DIR=" + native("run"));
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    for (const std::string& extra : extraEnvironment_)
        put(env, extra);
    putDefault(env, kFixedClock);
    putDefault(env, "QM_SOUND=memory");
    putDefault(env, "QM_LOG_FLUSH=each");
    withoutTlsInterceptor(env);
    return env;
}

pid_t ProgramRun::launch()
{
    const std::vector<std::string> env = environment();
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string program = native("bin/quenmire");
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    pid_t pid = 0;
    const std::string errors = native("stderr-" + std::to_string(errorFiles_.size()));
    posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addchdir_np(&actions, native("bin").c_str());
    const int failed = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (failed)
        return -1;
    errorFiles_[pid] = errors;
    unwaited_.insert(pid);
    return pid;
}

void ProgramRun::terminate(pid_t pid)
{
    if (pid > 0)
        ::kill(pid, SIGTERM);
}

ProgramExit ProgramRun::wait(pid_t pid, Seconds timeout)
{
    ProgramExit result;
    if (pid <= 0)
        return result;
    timeout = std::max(timeout, kShortestLimit);
    // Polls for the program's end; the limit only stops a hung run.
    const HangLimit limit(pid, timeout);
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            break;
        if (limit.met()) {
            result.timedOut = true;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    unwaited_.erase(pid);
    result.errors = errorOutput(pid);
    if (result.timedOut) {
        ADD_FAILURE() << "the program did not end within " << limit.describe();
        return result;
    }
    result.exited = WIFEXITED(status);
    result.code = result.exited ? WEXITSTATUS(status) : -1;
    result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return result;
}

bool ProgramRun::waitForLog(const std::string& text, Seconds timeout) const
{
    return waitForLog(-1, text, timeout);
}

bool ProgramRun::waitForLog(pid_t pid, const std::string& text, Seconds timeout) const
{
    // Each look reads only what the log gained since the last one: a long log is not read
    // again and again.
    std::string path;
    std::streamoff read = 0;
    auto logged = [&] {
        if (path.empty())
            path = logPath();
        // A program started again in the same folder writes its log anew: an earlier run's
        // log may have been read before the new one replaced it.
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        if (!ec && std::streamoff(size) < read)
            read = 0;
        std::ifstream in(path, std::ios::binary);
        if (!in || !in.seekg(read))
            return false;
        std::string line;
        while (std::getline(in, line) && !in.eof()) { // a line without its break is not whole yet
            read += std::streamoff(line.size() + 1);
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            const size_t bar = line.find(" | ");
            if (bar != std::string::npos && bar < 40 && line.compare(bar + 3, std::string::npos, text) == 0)
                return true;
        }
        return false;
    };
    return waitUntil(pid, logged, "the line \"" + text + "\"", timeout);
}

bool ProgramRun::waitUntil(pid_t pid, const std::function<bool()>& seen, const std::string& what,
                           Seconds timeout) const
{
    // Polls: the program writes each log line as it logs it (QM_LOG_FLUSH), and the poll's
    // period changes only how soon the wait sees what it waits for.
    timeout = std::max(timeout, kShortestLimit);
    const HangLimit limit(pid, timeout);
    for (;;) {
        const bool gone = pid > 0 && ended(pid); // before the look: a last line is not missed
        if (seen())
            return true;
        if (gone) {
            ADD_FAILURE() << "the program ended before " << what << " was there";
            return false;
        }
        if (limit.met()) {
            ADD_FAILURE() << "waited " << limit.describe() << " for " << what;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

ProgramExit ProgramRun::terminateWhenLogged(pid_t pid, const std::string& text, Seconds timeout)
{
    waitForLog(pid, text, timeout);
    terminate(pid);
    return wait(pid, timeout);
}

ProgramExit ProgramRun::runUntilLogged(const std::string& text, Seconds timeout)
{
    return terminateWhenLogged(launch(), text, timeout);
}

std::string ProgramRun::logPath() const
{
    std::error_code ec;
    for (const auto& entry : fs::recursive_directory_iterator(native("data"), ec))
        if (entry.path().extension() == ".log")
            return entry.path().string();
    return {};
}

std::vector<std::string> ProgramRun::logMessages() const
{
    const std::string path = logPath();
    std::vector<std::string> messages;
    if (path.empty())
        return messages;
    std::istringstream lines(readFile(path));
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t bar = line.find(" | ");
        if (bar != std::string::npos && bar < 40)
            messages.push_back(line.substr(bar + 3));
    }
    return messages;
}

std::string ProgramRun::errorOutput(pid_t pid) const
{
    const auto file = errorFiles_.find(pid);
    return file == errorFiles_.end() ? std::string() : readFile(file->second);
}

bool inOrder(const std::vector<std::string>& list, const std::vector<std::string>& texts)
{
    auto at = list.begin();
    for (const std::string& text : texts) {
        at = std::find_if(at, list.end(), [&](const std::string& m) { return m.rfind(text, 0) == 0; });
        if (at == list.end())
            return false;
        ++at;
    }
    return true;
}

bool contains(const std::vector<std::string>& list, const std::string& text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

size_t countStartingWith(const std::vector<std::string>& list, const std::string& prefix)
{
    return size_t(std::count_if(list.begin(), list.end(), [&](const std::string& m) { return m.rfind(prefix, 0) == 0; }));
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

std::string lineAfter(const std::vector<std::string>& lines, const std::string& start)
{
    for (const std::string& line : lines)
        if (line.starts_with(start))
            return line.substr(start.size());
    return {};
}

std::vector<uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<uint8_t> builtFile(const std::string& relative)
{
    return fileBytes(std::string(QM_BINARY_DIR) + "/" + relative);
}

} // namespace qm::test
