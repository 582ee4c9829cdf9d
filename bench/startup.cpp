// Start-up to the first frame: runs the built program (beside this one, with the demo data,
// the shader package and the splash image) headless on each graphics backend, and prints
// the time from its start to the end of its first frame with the parts of that time side by
// side, the median of several runs. Each backend is timed twice: first starts, each with
// empty data and cache folders, and later starts, which find the folders (and the GL
// driver's shader cache) an earlier start left, as every start after a player's first does.
// Goal: at most 300 ms on each backend for later starts; every start must reach its first frame.
//   bench_startup [RUNS] [BACKEND...]   (default: 5 runs of recording and opengl)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr double kGoalMs = 300.0;
constexpr int kReportTimeoutMs = 60000;

// The parts in the order they are printed; others the program reports follow them.
const char* const kParts[] = {"package_read", "shader_set", "device", "splash", "sound"};

struct Run {
    bool ok = false;
    double spawnToFrame = 0; // from before the spawn to the report
    std::map<std::string, double> parts; // the program's own report, "first_frame" among them
    std::vector<std::string> order;
};

std::string programFolder()
{
    return fs::canonical("/proc/self/exe").parent_path().string();
}

std::vector<std::string> environmentFor(const std::string& backend, const fs::path& home, const fs::path& report)
{
    static const char* const replaced[] = {"QM_GFX=", "QM_STARTUP_TIMES=", "XDG_DATA_HOME=", "XDG_CONFIG_HOME=",
                                           "XDG_CACHE_HOME=", "XDG_RUNTIME_DIR=", "SDL_VIDEODRIVER=",
                                           "SDL_AUDIODRIVER=", "DISPLAY=", "WAYLAND_DISPLAY="};
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(std::begin(replaced), std::end(replaced),
                         [&](const char* name) { return entry.rfind(name, 0) == 0; }))
            env.push_back(entry);
    }
    env.push_back("QM_GFX=" + backend);
    env.push_back("QM_STARTUP_TIMES=" + report.string());
    env.push_back("XDG_DATA_HOME=" + (home / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
    // The GL driver keeps the shaders it compiled in the user's cache folder.
    env.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
    env.push_back("XDG_RUNTIME_DIR=" + (home / "run").string());
    env.push_back("SDL_VIDEODRIVER=offscreen");
    env.push_back("SDL_AUDIODRIVER=dummy");
    return env;
}

void parseReport(const std::string& line, Run& run)
{
    std::istringstream in(line);
    std::string field;
    while (in >> field) {
        const size_t eq = field.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string name = field.substr(0, eq);
        run.parts[name] = std::atof(field.c_str() + eq + 1);
        run.order.push_back(name);
    }
    run.ok = run.parts.count("first_frame") != 0;
}

// One run: the program writes its report into a FIFO this side holds open, so the time
// it arrives is the time it was written.
Run runOnce(const std::string& program, const std::string& backend, const fs::path& home)
{
    Run run;
    for (const char* dir : {"data", "config", "cache", "run"})
        fs::create_directories(home / dir);
    const fs::path report = home / "startup.fifo";
    fs::remove(report);
    if (::mkfifo(report.c_str(), 0600) != 0)
        return run;
    const int fd = ::open(report.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return run;

    std::vector<std::string> env = environmentFor(backend, home, report);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string name = program;
    char* argv[] = {name.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    const Clock::time_point begin = Clock::now();
    pid_t pid = 0;
    const bool spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()) == 0;
    posix_spawn_file_actions_destroy(&actions);
    std::string line;
    if (spawned) {
        pollfd waitFor{fd, POLLIN, 0};
        const Clock::time_point deadline = begin + std::chrono::milliseconds(kReportTimeoutMs);
        while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (::poll(&waitFor, 1, int(std::max<int64_t>(1, left.count()))) <= 0)
                continue;
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                if (line.empty())
                    run.spawnToFrame = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                line.append(buffer, size_t(n));
            } else if (n == 0) {
                ::usleep(1000); // no writer yet, or it closed: poll reports a hang-up at once
            }
        }
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    ::close(fd);
    parseReport(line, run);
    return run;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    std::vector<std::string> backends;
    for (int i = 2; i < argc; ++i)
        backends.push_back(argv[i]);
    if (backends.empty())
        backends = {"recording", "opengl"};

    const std::string program = programFolder() + "/quenmire";
    if (!fs::exists(program)) {
        std::fprintf(stderr, "bench_startup: %s is missing\n", program.c_str());
        return 1;
    }
    const fs::path home = fs::temp_directory_path() / ("qm-bench-startup-" + std::to_string(::getpid()));

    struct Row {
        std::string label;
        std::string backend;
        bool later;
    };
    std::vector<Row> rows;
    for (const std::string& backend : backends) {
        rows.push_back({backend + " first", backend, false});
        rows.push_back({backend + " later", backend, true});
    }
    std::vector<std::string> columns(std::begin(kParts), std::end(kParts));
    std::map<std::string, std::map<std::string, std::vector<double>>> times; // row, column
    for (const Row& row : rows) {
        fs::remove_all(home);
        // Later starts follow one untimed start that leaves the folders behind.
        if (row.later)
            runOnce(program, row.backend, home);
        for (int r = 0; r < runs; ++r) {
            if (!row.later)
                fs::remove_all(home);
            const Run run = runOnce(program, row.backend, home);
            if (!run.ok) {
                std::fprintf(stderr, "bench_startup: %s: no first frame reported\n", row.label.c_str());
                continue;
            }
            times[row.label]["from spawn"].push_back(run.spawnToFrame);
            for (const std::string& name : run.order) {
                times[row.label][name].push_back(run.parts.at(name));
                if (name != "first_frame" && std::find(columns.begin(), columns.end(), name) == columns.end())
                    columns.push_back(name);
            }
        }
    }
    fs::remove_all(home);

    std::printf("start-up to the first frame, median of %d runs, ms\n", runs);
    std::printf("%-16s %10s %11s", "backend start", "from spawn", "first_frame");
    for (const std::string& c : columns)
        std::printf(" %*s", int(std::max<size_t>(7, c.size())), c.c_str());
    std::printf("\n");
    bool allRan = true;
    std::vector<std::string> goals;
    for (const Row& row : rows) {
        auto& t = times[row.label];
        if (t["from spawn"].size() < size_t(runs)) {
            std::printf("%-16s %10s\n", row.label.c_str(), "failed");
            allRan = false;
            continue;
        }
        const double total = median(t["from spawn"]);
        if (row.later) {
            char line[160];
            std::snprintf(line, sizeof line, "GOAL|startup %s later start|%.1f ms (%.1f-%.1f)|<= %.0f ms|%s",
                          row.backend.c_str(), total, *std::min_element(t["from spawn"].begin(), t["from spawn"].end()),
                          *std::max_element(t["from spawn"].begin(), t["from spawn"].end()), kGoalMs,
                          total <= kGoalMs ? "met" : "not met");
            goals.push_back(line);
        }
        std::printf("%-16s %10.1f %11.1f", row.label.c_str(), total, median(t["first_frame"]));
        for (const std::string& c : columns)
            std::printf(" %*.1f", int(std::max<size_t>(7, c.size())), median(t[c]));
        std::printf("\n");
    }
    for (const std::string& goal : goals)
        std::printf("%s\n", goal.c_str());
    // A start that reports no first frame is a failure of the program, not a slow start.
    if (!allRan)
        std::printf("CHECK FAILED: a start reported no first frame\n");
    return allRan ? 0 : 1;
}
