// Checks a save file as the game reads it and prints its layout:
//   qm-savedump <file.jpg>
// N (the JPEG size), the header value, the block's method, stored size S and unpacked size U,
// then each part's size and offset, and the session block inside the engine state.
// Exits 1 naming the fault when the game would refuse the file.
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "game/SaveFile.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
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

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <save file>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot open [%s]\n", argv[1]);
        return 1;
    }
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() > 0x7fffffffu) {
        std::fprintf(stderr, "not a save file: too large\n");
        return 1;
    }
    qm::SaveLayout layout;
    const qm::SaveFault fault = qm::checkSaveLayout(bytes.data(), int32_t(bytes.size()), layout);
    if (fault == qm::SaveFault::Header) {
        std::fprintf(stderr, "not a save file: size, trailer or magic numbers\n");
        return 1;
    }
    std::printf("size %zu\nN %u\nheader value %g\nmethod %u\nS %u\nU %u\n", bytes.size(), layout.jpegSize,
                layout.headerValue, unsigned(layout.method), layout.stored, layout.unpacked);
    if (fault == qm::SaveFault::Block) {
        std::fprintf(stderr, "broken save: the packed block disagrees with the file\n");
        return 1;
    }
    const uint64_t n = layout.jpegSize;
    printPart("jpeg", 0, n);
    printPart("header", n, qm::kSaveHeaderTail);
    printPart("block", n + qm::kSaveHeaderTail, qm::kSaveBlockHeader + uint64_t(layout.stored));
    printPart("trailer", bytes.size() - qm::kSaveTrailerSize, qm::kSaveTrailerSize);
    qm::MemoryStream state;
    if (!qm::unpackSaveState(bytes.data(), layout, state)) {
        std::fprintf(stderr, "broken save: the engine state does not inflate to U bytes\n");
        return 1;
    }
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
