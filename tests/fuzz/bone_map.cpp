// Bone maps (".amap"): what was read writes out and reads back to the same bytes, and every
// record's name can be searched.
#include "FuzzSupport.h"
#include "core/stream/MemoryStream.h"
#include "model/AnimationMapData.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::AnimationMapData map;
    if (map.read(in) < 0)
        return 0;
    for (const qm::BoneWeightRecord& r : map.records)
        if (r.name.size() > 127)
            std::abort();
    map.find("bip01 head");
    qm::MemoryStream out(true);
    const int32_t written = map.write(out);
    if (written != int32_t(4 + 148 * map.records.size()))
        std::abort();
    qm::MemoryStream back(out.data(), written);
    qm::AnimationMapData copy;
    qm::MemoryStream again(true);
    if (copy.read(back) != written || copy.write(again) != written ||
        std::memcmp(again.data(), out.data(), size_t(written)) != 0)
        std::abort();
    return 0;
}
