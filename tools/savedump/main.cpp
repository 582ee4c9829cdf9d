// Checks a save file as the game reads it and prints its layout:
//   qm-savedump <file.jpg>
// N (the JPEG size), the header value, the block's method, stored size S and unpacked size U,
// then each part's size and offset, the engine state's parts with their time fields, and the
// session block inside the engine state. Exits 1 naming the fault when the game would refuse
// the file.
//   qm-savedump --compare <first.jpg> <second.jpg>
// Compares the two engine states part by part with the time fields left out (see Compare.h).
#include "Compare.h"
#include "SaveState.h"
#include "StateParts.h"

#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "game/SaveFile.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kTextLimit = 2047;

void printPart(const char* name, uint64_t offset, uint64_t size)
{
    std::printf("part %-8s offset %10llu size %10llu\n", name, (unsigned long long)offset, (unsigned long long)size);
}

// The engine flags and the session block at the front of the engine state.
bool printSession(qm::MemoryStream& state)
{
    qm::StreamReader reader(state);
    const uint32_t engineFlags = reader.u32();
    const uint64_t headerBits = reader.u64();
    const int32_t current = reader.i32();
    std::string texts[4];
    for (std::string& text : texts)
        text = reader.lengthPrefixedString(kTextLimit);
    const uint32_t count = reader.count(4);
    std::vector<uint32_t> ids(count);
    for (uint32_t& id : ids)
        id = reader.u32();
    if (!reader.ok())
        return false;
    double header = 0.0;
    std::memcpy(&header, &headerBits, sizeof header);
    std::printf("engine flags 0x%08x\nsession header value %g\ncurrent index %d\nscene [%s]\n", engineFlags, header,
                current, texts[0].c_str());
    std::printf("onProgress [%s]\nonStartProgress [%s]\nonFinishProgress [%s]\nscene ids", texts[1].c_str(),
                texts[2].c_str(), texts[3].c_str());
    for (uint32_t id : ids)
        std::printf(" %u", id);
    std::printf("\nsession block size %d\n", state.tell() - 4);
    return true;
}

// Each part of the engine state, its offset inside the state and its time fields.
bool printStateParts(const std::vector<uint8_t>& state)
{
    std::vector<qm::savedump::StatePart> parts;
    std::string fault;
    if (!qm::savedump::splitState(state, parts, fault)) {
        std::fprintf(stderr, "broken save: the engine state's %s part is unreadable\n", fault.c_str());
        return false;
    }
    for (const qm::savedump::StatePart& part : parts) {
        std::printf("state %-9s offset %10d size %10d", part.name.c_str(), part.range.offset, part.range.size);
        for (const qm::savedump::Range& time : part.times)
            std::printf(" time +%d", time.offset - part.range.offset);
        std::printf("\n");
    }
    return true;
}

int dump(const char* path)
{
    qm::savedump::LoadedSave save;
    const qm::savedump::LoadStep step = qm::savedump::loadSave(path, save);
    if (step == qm::savedump::LoadStep::Opened || step == qm::savedump::LoadStep::Header) {
        std::fprintf(stderr, "%s [%s]\n", qm::savedump::loadFault(step), path);
        return 1;
    }
    const std::vector<uint8_t>& bytes = save.bytes;
    const qm::SaveLayout& layout = save.layout;
    std::printf("size %zu\nN %u\nheader value %g\nmethod %u\nS %u\nU %u\n", bytes.size(), layout.jpegSize,
                layout.headerValue, unsigned(layout.method), layout.stored, layout.unpacked);
    if (step == qm::savedump::LoadStep::Block) {
        std::fprintf(stderr, "%s\n", qm::savedump::loadFault(step));
        return 1;
    }
    const uint64_t n = layout.jpegSize;
    printPart("jpeg", 0, n);
    printPart("header", n, qm::kSaveHeaderTail);
    printPart("block", n + qm::kSaveHeaderTail, qm::kSaveBlockHeader + uint64_t(layout.stored));
    printPart("trailer", bytes.size() - qm::kSaveTrailerSize, qm::kSaveTrailerSize);
    if (!printStateParts(save.state))
        return 1;
    qm::MemoryStream state(save.state.data(), int32_t(save.state.size()));
    qm::MemoryStream header(bytes.data(), int32_t(bytes.size()));
    qm::SaveHeader decoded;
    if (qm::readSaveHeader(header, decoded) < 0) {
        std::fprintf(stderr, "broken save: the screenshot does not decode\n");
        return 1;
    }
    std::printf("screenshot %dx%d\n", decoded.screenshot.width(), decoded.screenshot.height());
    if (!printSession(state)) {
        std::fprintf(stderr, "broken save: the session block is unreadable\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--compare") == 0)
        return qm::savedump::compareSaves(argv[2], argv[3]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <save file>\n       %s --compare <save file> <save file>\n", argv[0], argv[0]);
        return 2;
    }
    return dump(argv[1]);
}
