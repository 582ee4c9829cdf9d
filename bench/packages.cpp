// The resource database: building it from 8 packages of 200,000 files in all, and
// loading 10,000 compressed 16 KiB files through findAndLoad compared with bare zlib
// inflation of the same blocks from memory. Prints the ratio of the fastest of several runs
// of each (a busy machine only ever slows a run down), goal: at most 1.05x.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "platform/os/NativePath.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kPackages = 8;
constexpr int kEntries = 200000;
constexpr int kLoaded = 10000;
constexpr int kFileSize = 16384;

std::string nameOf(int i)
{
    char name[16];
    std::snprintf(name, sizeof name, "f%06d", i);
    return name;
}

// Text of random words: compresses about as well as script and data files do.
std::vector<uint8_t> content(std::mt19937& random)
{
    static const char* words[] = {"scene", "model", "light", "sound", "camera", "dialog", "quest", "timer",
                                  "0.25",  "1.0",   "-3.5",  "true",  "false",  "=",      "{",     "}\n"};
    std::vector<uint8_t> bytes;
    while (bytes.size() < kFileSize) {
        const char* word = words[random() % 16];
        bytes.insert(bytes.end(), word, word + std::strlen(word));
        bytes.push_back(random() % 5 ? ' ' : '\n');
    }
    bytes.resize(kFileSize);
    return bytes;
}

// Packages in a temporary folder; file i is in package i % 8, so every package's names
// interleave with the others'. Files of the group ".dat" are compressed 16 KiB texts,
// the others 4 bare bytes in ten groups.
struct Data {
    std::filesystem::path folder;
    qm::AppPaths paths;
    std::unique_ptr<qm::FilePackageDBData> db;
    std::vector<std::vector<uint8_t>> blocks; // the stored bytes of the ".dat" files

    Data()
    {
        folder = std::filesystem::temp_directory_path() / ("qm-bench-packages-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "data.txt") << "[data#]\n.dat >> data\n";
        std::mt19937 random(4357);
        std::vector<qm::PackageWriter> writers;
        for (int p = 0; p < kPackages; ++p)
            writers.emplace_back(0, uint8_t(p));
        for (int i = 0; i < kEntries; ++i) {
            qm::PackageWriter::File file;
            if (i < kLoaded) {
                file.extension = ".dat";
                file.bytes = content(random);
            } else {
                file.extension = ".e" + std::to_string(i % 5);
                file.mask = std::string(size_t(i % 2), 'm'); // every other file masked
                file.bytes = {1, 2, 3, 4};
                file.compress = false;
            }
            file.name = nameOf(i);
            writers[size_t(i % kPackages)].add(std::move(file));
        }
        const std::string root = qm::os::fromNativePath(folder.string());
        for (int p = 0; p < kPackages; ++p)
            writers[size_t(p)].save(root + "\\data00" + std::to_string(p));
        paths.setupFor(root + "\\game.exe", root);
        db = std::make_unique<qm::FilePackageDBData>(paths);
        db->setResourceLog(false);
        db->build();
        readBlocks();
    }
    ~Data() { std::filesystem::remove_all(folder); }

    void readBlocks()
    {
        for (int i = 0; i < kLoaded; ++i) {
            const uint32_t id = db->findFile(".dat", nameOf(i), "");
            uint32_t size = 0;
            qm::DataStream* stream = db->openFile(id, &size, false);
            std::vector<uint8_t> block(size);
            stream->read(block.data(), int32_t(size));
            db->closeFile(id);
            blocks.push_back(std::move(block));
        }
    }
};

Data& data()
{
    static Data d;
    return d;
}

void buildDatabase(benchmark::State& state)
{
    Data& d = data();
    for (auto _ : state)
        benchmark::DoNotOptimize(d.db->build());
    state.counters["files"] = double(d.db->countFiles(".dat", ""));
}

void findAndLoad(benchmark::State& state)
{
    Data& d = data();
    std::vector<std::string> names;
    for (int i = 0; i < kLoaded; ++i)
        names.push_back(nameOf(i));
    qm::MemoryStream stream;
    for (auto _ : state) {
        for (const std::string& name : names) {
            if (!d.db->findAndLoad(".dat", name, "", stream) || stream.size() != kFileSize)
                state.SkipWithError("load failed");
            benchmark::DoNotOptimize(stream.data());
        }
    }
}

void bareInflation(benchmark::State& state)
{
    Data& d = data();
    std::vector<uint8_t> out(kFileSize);
    for (auto _ : state) {
        for (const auto& block : d.blocks) {
            uLongf length = kFileSize;
            if (uncompress(out.data(), &length, block.data() + 9, uLong(block.size() - 9)) != Z_OK)
                state.SkipWithError("inflate failed");
            benchmark::DoNotOptimize(out.data());
        }
    }
}

// Keeps each benchmark's fastest time per iteration over its runs, for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration) {
                keepLeast(times, run.run_name.function_name, run.GetAdjustedRealTime());
                keepLeast(cpuTimes, run.run_name.function_name, run.GetAdjustedCPUTime());
            }
    }
    static void keepLeast(std::map<std::string, double>& to, const std::string& name, double time)
    {
        const auto at = to.find(name);
        if (at == to.end() || time < at->second)
            to[name] = time;
    }
    std::map<std::string, double> times;
    std::map<std::string, double> cpuTimes; // steadier than the wall clock on a busy machine
};

} // namespace

BENCHMARK(buildDatabase)->Unit(benchmark::kMillisecond);
BENCHMARK(findAndLoad)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9);
BENCHMARK(bareInflation)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(9);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    if (reporter.times.count("findAndLoad") && reporter.times.count("bareInflation"))
        std::printf("findAndLoad / bare inflation, fastest runs: %.2fx, CPU time %.2fx (goal: at most 1.05x)\n",
                    reporter.times["findAndLoad"] / reporter.times["bareInflation"],
                    reporter.cpuTimes["findAndLoad"] / reporter.cpuTimes["bareInflation"]);
    benchmark::Shutdown();
    return 0;
}
