/*
 * Decides whether a screen action is active in the current quest and, for a name starting with
 * "spr:", whether its linked sprite element is showing. isActive splits the name, asks the context
 * for the object's action value and then leaves sprite names to spriteLinked. With a variant in
 * the name exactly that element is looked up; without one, an element named like the object
 * decides, and failing that one visible variant is enough.
 */
#include "game/ScreenAction.h"

#include "core/log/Log.h"
#include "game/ScreenActionContext.h"
#include "scene/sprite/Sprite.h"

#include <string_view>

namespace qm {

namespace {

constexpr std::string_view kSpritePrefix = "spr:";

struct ActionObject {
    std::string object;
    std::string variant;
    bool hasVariant = false;
};

// The text after the first ':' (unless it leads), split at the first '=' (unless it leads).
ActionObject splitName(const std::string& name)
{
    // The name "spr:door=open" gives object "door" and variant "open"; plain "door" stays whole
    // with hasVariant false. "spr:door=" has an empty variant but still sets hasVariant.
    const size_t colon = name.find(':');
    ActionObject out;
    out.object = colon != std::string::npos && colon > 0 ? name.substr(colon + 1) : name;
    const size_t equals = out.object.find('=');
    if (equals != std::string::npos && equals > 0) {
        out.variant = out.object.substr(equals + 1);
        out.object.resize(equals);
        out.hasVariant = true;
    }
    return out;
}

const SpriteElementState* elementNamed(Sprite& sprite, std::string_view name)
{
    for (const SpriteElementState& element : sprite.elements())
        if (sprite.elementName(element) == name)
            return &element;
    return nullptr;
}

// 1 when an element whose name begins with the prefix is visible, 0 when such elements
// exist but none is (or the sprite has no loaded model), -1 when none matches.
int32_t prefixVisible(Sprite& sprite, std::string_view prefix)
{
    if (!sprite.model())
        return 0;
    bool found = false;
    for (const SpriteElementState& element : sprite.elements()) {
        if (!sprite.elementName(element).starts_with(prefix))
            continue;
        found = true;
        if (element.flags & SpriteElementState::kVisible)
            return 1;
    }
    return found ? 0 : -1;
}

bool visible(const SpriteElementState& element)
{
    return (element.flags & SpriteElementState::kVisible) != 0;
}

bool spriteLinked(const std::string& name, const ActionObject& parts, ScreenActionContext& context)
{
    Sprite* sprite = context.screenSprite();
    if (!sprite)
        return false;
    if (parts.hasVariant) {
        // Cuts just the prefix, so "spr:door=open" looks for the element "door=open", variant
        // included.
        const std::string full = name.substr(kSpritePrefix.size());
        const SpriteElementState* element = elementNamed(*sprite, full);
        if (!element)
            return Log::error("Expected full 1:1 linked sprite [%s] for layer [%s]", full.c_str(), name.c_str());
        return visible(*element);
    }
    if (const SpriteElementState* element = elementNamed(*sprite, parts.object))
        return visible(*element);
    // The "=" keeps "door" from matching "doorway": names such as "door=open" count as its
    // variants.
    const int32_t state = prefixVisible(*sprite, parts.object + "=");
    if (state < 0)
        return Log::error("Expected 1:N linked sprite with name [%s???]", (parts.object + "=").c_str());
    return state > 0;
}

} // namespace

bool ScreenAction::isActive(const std::string& name, ScreenActionContext& context)
{
    const ActionObject parts = splitName(name);
    // A negative value, which includes the -1 of a newly made entry, means inactive and ends the
    // check before the sprite is touched.
    if (context.objectAction(parts.object) < 0)
        return false;
    if (!name.starts_with(kSpritePrefix))
        return true;
    return spriteLinked(name, parts, context);
}

} // namespace qm
