/*
 * Holds one shared set of render settings and fills it from the render and shadow categories of a
 * configuration. Reading changes the shared object in place, so references obtained earlier see
 * the new values.
 */
#include "render/RenderSettings.h"

#include "core/config/IniFile.h"

namespace qm {

RenderSettings& renderSettings()
{
    // Built on the first call; each later call returns the same object.
    static RenderSettings settings;
    return settings;
}

void readRenderSettings(IniFile& config)
{
    RenderSettings& s = renderSettings();
    IniCategory& render = config.category("render");
    // Number getters receive the field's present value and their result is stored back, whereas
    // getBool is handed the field itself.
    s.shadow_offset = render.variable("shadow_offset").getFloat(s.shadow_offset);
    render.variable("HDR_disable_bloom_blur").getBool(s.HDR_disable_bloom_blur, false);
    render.variable("HDR_disable_depth_blur").getBool(s.HDR_disable_depth_blur, false);
    s.HDR_bloom_offset = render.variable("HDR_bloom_offset").getFloat(s.HDR_bloom_offset);
    // A separate key and field from HDR_bloom_offset, differing in one letter; the key must match
    // the configuration's spelling.
    s.HDR_bloor_offset = render.variable("HDR_bloor_offset").getFloat(s.HDR_bloor_offset);
    render.variable("HDR_debug_downscale").getBool(s.HDR_debug_downscale, false);
    render.variable("HDR_disable_downscale").getBool(s.HDR_disable_downscale, false);
    IniCategory& shadow = config.category("shadow");
    shadow.variable("shadow_blur_disable").getBool(s.shadow_blur_disable, false);
    s.shadow_blur_offset = shadow.variable("shadow_blur_offset").getFloat(s.shadow_blur_offset);
    s.shadow_texture_min_size = shadow.variable("shadow_texture_min_size").getInt(s.shadow_texture_min_size);
    s.shadow_texture_min_item = shadow.variable("shadow_texture_min_item").getInt(s.shadow_texture_min_item);
    s.shadow_texture_max_width = shadow.variable("shadow_texture_max_width").getInt(s.shadow_texture_max_width);
    s.shadow_texture_max_height = shadow.variable("shadow_texture_max_height").getInt(s.shadow_texture_max_height);
    s.shadow_soft_texture_max = shadow.variable("shadow_soft_texture_max").getInt(s.shadow_soft_texture_max);
}

} // namespace qm
