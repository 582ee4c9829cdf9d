// The stream form of a compiled camera command list: a list that reads must write back the
// bytes it read, but for what the reader normalises in each 720-byte record: the two pad
// bytes after the flags are written as zero, and each of the three 128-byte names (the
// shot's, the target's object and bone, the centre's object and bone) keeps at most 127
// characters, so its last byte is written as zero.
#include "FuzzSupport.h"
#include "camera/CameraCommandList.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// Offsets in a record of the bytes written as zero whatever was read.
constexpr std::array<int32_t, 7> kZeroed = {2, 3, 4 + 127, 176 + 127, 304 + 127, 436 + 127, 564 + 127};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::CameraCommandList list;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    const int32_t read = list.read(in);
    if (read < 0)
        return 0;
    std::vector<uint8_t> expected(data, data + read);
    for (size_t record = 8; record < expected.size(); record += qm::CameraCommand::kRecordSize)
        for (const int32_t offset : kZeroed)
            expected[record + size_t(offset)] = 0;
    qm::MemoryStream normalised(static_cast<const void*>(expected.data()), int32_t(expected.size()));
    qm::MemoryStream out;
    if (list.write(out) < 0)
        qm::fuzz::fail("camera_list", "what was read does not write");
    qm::fuzz::requireSameBytes("camera_list", normalised, out);
    return 0;
}
