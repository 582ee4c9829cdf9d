// Font headers: any bytes are read or refused within bounds; a font that reads maps every
// range's codes and the codes beside them to glyphs inside its array, and writes back the
// same bytes it read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "render/font/FontData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::FontData font;
    const int32_t read = font.read(in);
    if (read >= 0) {
        float sum = 0;
        for (const qm::FontRange& r : font.ranges)
            for (const uint32_t code : {r.first - 1, r.first, r.last, r.last + 1})
                sum += font.glyphs.at(font.glyphOf(code)).advance;
        qm::MemoryStream out;
        if (font.write(out) != read || std::memcmp(out.data(), data, size_t(read)) != 0)
            std::abort();
        (void)sum;
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
