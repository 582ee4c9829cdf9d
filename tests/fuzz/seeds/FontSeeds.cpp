// Seeds of the font reader: a font of two ranges written by the engine's own writer, and
// one with its trailing bytes.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "render/font/FontData.h"

namespace qm::fuzz {

void writeFontSeeds(Seeds& seeds)
{
    FontData font;
    font.lineHeight = 8;
    for (int i = 0; i < 4; ++i)
        font.glyphs.push_back({float(i) / 4, float(i + 1) / 4, 0, 1, 6, 0});
    font.ranges.push_back({32, 34, 0, 0});
    font.ranges.push_back({0x410, 0x410, 3, 0});
    MemoryStream plain;
    if (font.write(plain) < 0)
        return seeds.fail("font plain");
    seeds.put("font_data", "plain", bytesOf(plain));
    font.value = 7;
    font.bytes = {1, 2, 3};
    MemoryStream extra;
    if (font.write(extra) < 0)
        return seeds.fail("font extra");
    seeds.put("font_data", "extra", bytesOf(extra));
}

} // namespace qm::fuzz
