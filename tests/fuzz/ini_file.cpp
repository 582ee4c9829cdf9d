// INI files: the bytes parsed as a file, written back and parsed again.
#include "FuzzSupport.h"
#include "core/config/IniFile.h"
#include "core/stream/MemoryStream.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    qm::IniFile ini;
    ini.parse(source, size % 2 == 0);
    qm::MemoryStream written;
    if (ini.writeAll(written) < 0)
        return 0;
    written.setPosition(0);
    qm::IniFile again;
    again.parse(written, false);
    return 0;
}
