// The resource database: building it from 8 packages of 200,000 files in all, and
// loading 10,000 compressed 16 KiB files through findAndLoad compared with bare zlib
// inflation of the same blocks from memory, interleaved by slices of 500 files; both must
// give the same bytes.
// Goal: findAndLoad at most 1.05 times bare inflation.
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "platform/os/NativePath.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"

#include "BenchReport.h"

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

// A sum over every byte, each weighted by its place, so both sides' bytes can be compared.
uint64_t checksum(const uint8_t* bytes, size_t size)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum = sum * 31 + bytes[i];
    return sum;
}

} // namespace

int main()
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    int status = 1;
    {
        Data& d = data();
        const double build = qm::bench::secondsOf([&] { d.db->build(); });
        std::printf("database of %d files built in %.1f ms\n", kEntries, build * 1e3);
        std::vector<std::string> names;
        for (int i = 0; i < kLoaded; ++i)
            names.push_back(nameOf(i));
        qm::MemoryStream stream;
        std::vector<uint8_t> out(kFileSize);
        uint64_t loaded = 0, inflated = 0;
        bool ok = true;
        // Timed passes keep only the last byte of each file; an untimed pass compares all.
        const auto loadRange = [&](bool compare, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                ok = d.db->findAndLoad(".dat", names[size_t(i)], "", stream) && stream.size() == kFileSize && ok;
                loaded += compare ? checksum(stream.data(), size_t(stream.size())) : stream.data()[kFileSize - 1];
            }
        };
        const auto inflateRange = [&](bool compare, int begin, int end) {
            for (int i = begin; i < end; ++i) {
                const std::vector<uint8_t>& block = d.blocks[size_t(i)];
                uLongf length = kFileSize;
                ok = uncompress(out.data(), &length, block.data() + 9, uLong(block.size() - 9)) == Z_OK && ok;
                inflated += compare ? checksum(out.data(), length) : out[kFileSize - 1];
            }
        };
        loadRange(true, 0, kLoaded);
        inflateRange(true, 0, kLoaded);
        const bool same = loaded == inflated;
        // The sides take turns on slices of the files, so that a change in the machine's speed
        // lasting a fraction of a second falls on both sides of a pair.
        constexpr int kSlices = 20, kSlice = kLoaded / kSlices;
        int slice = 0;
        const qm::bench::Interleaved sides = qm::bench::interleave(
            9 * kSlices, kSlice, [&] { loadRange(false, slice * kSlice, (slice + 1) * kSlice); },
            [&] {
                inflateRange(false, slice * kSlice, (slice + 1) * kSlice);
                slice = (slice + 1) % kSlices;
            });
        if (qm::bench::check(ok, "every file loads and inflates") &&
            qm::bench::check(same && loaded == inflated, "findAndLoad gives the bytes bare inflation gives")) {
            std::printf("per file: findAndLoad %s us, bare inflation %s us\n",
                        qm::bench::formatSpread(sides.first(), "%.2f", 1e6).c_str(),
                        qm::bench::formatSpread(sides.second(), "%.2f", 1e6).c_str());
            const qm::bench::Spread ratio = sides.ratio();
            qm::bench::printGoal("packages findAndLoad", qm::bench::formatSpread(ratio, "%.3fx") + " bare inflation",
                                 "<= 1.05x bare inflation", ratio.median <= 1.05);
        }
        status = qm::bench::exitCode();
    }
    qm::Log::setCurrent(nullptr);
    return status;
}
