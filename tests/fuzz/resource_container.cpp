// Resource containers (the shader package): the file's bytes unpacked as a whole file is,
// read entry by entry, then searched for the first, the last and a missing name.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "render/ResourceContainer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    static qm::AppPaths paths;
    qm::ResourceContainer container(paths, "render shaders", 74);
    qm::MemoryStream file(static_cast<const void*>(data), std::int32_t(size));
    qm::MemoryStream contents;
    if (contents.readPacked(file, true, -1) < 1)
        return 0;
    contents.setPosition(0);
    container.loadFromMemory(contents);
    if (!container.entries().empty()) {
        container.find(container.entries().front().name);
        container.find(container.entries().back().name);
    }
    container.find("vs_2_0VS_SHADOWD");
    return 0;
}
