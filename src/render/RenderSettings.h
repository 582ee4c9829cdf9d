#pragma once

#include <cstdint>

namespace qm {

class IniFile;

// The tuning of sections "render" and "shadow".
struct RenderSettings {
    float shadow_offset = 0.007f;
    bool HDR_disable_bloom_blur = false;
    bool HDR_disable_depth_blur = false;
    float HDR_bloom_offset = 2.0f;
    float HDR_bloor_offset = 1.0f;
    bool HDR_debug_downscale = false;
    bool HDR_disable_downscale = false;
    bool shadow_blur_disable = false;
    float shadow_blur_offset = 2.5f;
    int32_t shadow_texture_min_size = 256;
    int32_t shadow_texture_min_item = 256;
    int32_t shadow_texture_max_width = 4096;
    int32_t shadow_texture_max_height = 4096;
    int32_t shadow_soft_texture_max = 1024;
};

// The settings the renderer reads; read at start and again by the render core. Main thread only.
RenderSettings& renderSettings();

// Reads sections "render" and "shadow": an absent float or number keeps its value, an absent
// boolean is false.
void readRenderSettings(IniFile& config);

} // namespace qm
