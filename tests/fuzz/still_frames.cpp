// Still frames built from a variable table: the bytes parsed as variable text whose "sf"
// table lays the frames out ("locales" is the localisation tree). Every frame built has a
// finite texture rectangle, and the integer cells convert within range.
#include "FuzzSupport.h"
#include "script/ScriptVariable.h"
#include "script/ScriptVariableText.h"
#include "ui/StillFrameData.h"
#include "ui/VariableFrames.h"

#include <cmath>
#include <cstdint>
#include <string_view>

namespace {

bool finite(const qm::ScriptFrame& f)
{
    for (const float v : {f.x, f.y, f.dx, f.dy, f.sx, f.sy, f.sdx, f.sdy})
        if (!std::isfinite(v))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 16)
        return 0;
    qm::ScriptVariable root("root", qm::SVT_ARRAY);
    qm::ScriptVariableText parser;
    if (!parser.parse(std::string_view(reinterpret_cast<const char*>(data), size), root))
        return 0;
    qm::StillFrameData overlay;
    qm::buildFramesFromVariable(root, overlay, root.findChild("locales"));
    for (const auto& item : overlay.items())
        if (item && !finite(item->frame))
            qm::fuzz::fail("still_frames", "a frame was built with a texture rectangle that is not finite");
    return 0;
}
