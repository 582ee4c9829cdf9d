// Script variables: the bytes as a whole tree (.ptxt4), as an attached node (.txt4) in
// both load modes and as a save's changed values, each followed by the writers.
#include "FuzzSupport.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "resources/FilePackageDBData.h"
#include "script/ScriptGlobals.h"

#include <cstdint>

namespace {

qm::MemoryStream input(const std::uint8_t* data, std::size_t size)
{
    return qm::MemoryStream(static_cast<const void*>(data), std::int32_t(size));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    qm::AppPaths paths;
    qm::FilePackageDBData db(paths);
    qm::ScriptGlobals globals(db);
    {
        qm::MemoryStream single = input(data, size);
        if (globals.readSingleFile(single, "globals", 0) >= 0) {
            qm::MemoryStream saved;
            globals.writeSingleFile(saved, "globals");
        }
    }
    for (const std::int32_t update : {0, 1}) {
        qm::MemoryStream attached = input(data, size);
        globals.loadResource(attached, "item", update);
    }
    {
        qm::MemoryStream changed = input(data, size);
        globals.readChanged(changed);
    }
    qm::MemoryStream saved;
    globals.writeChanged(saved);
    globals.release();
    return 0;
}
