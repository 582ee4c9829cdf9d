#pragma once

#include "render/font/FontData.h"
#include "resources/manager/KzResourceManager.h"
#include "resources/manager/ResourceKinds.h"

#include <memory>

namespace qm {

// A font resource of the render core's font manager: the loaded ".font4" header.
struct KzFontHandler {
    FontData font;

    static int32_t readHeader(DataStream& stream, ResourceEntry<KzFontHandler>& entry)
    {
        auto handler = std::make_unique<KzFontHandler>();
        const int32_t result = handler->font.read(stream);
        if (result >= 0)
            entry.setData(std::move(handler));
        return result;
    }
};

// The fonts by lower-case name; headers load on first use and stay.
class FontManager final : public KzResourceManager<KzFontHandler, 17, 17> {
public:
    explicit FontManager(ResourceContext& context) : KzResourceManager(resourceKind(RK_FONT), context) {}
};

} // namespace qm
