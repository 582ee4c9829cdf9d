#pragma once

#include "platform/gfx/Ref.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace qm {

namespace gfx {
class Device;
class VertexBuffer;
class VertexDeclaration;
} // namespace gfx

class TextureHandle;

// How an overlay image combines: plain (texture x colour, alpha-blended), or as the post
// effects ask with their render flags.
struct ScreenImageStyle {
    static constexpr uint32_t kMaskAlphaAlone = 0x1; // the mask's alpha replaces the item's
    static constexpr uint32_t kSecondBlend = 0x4;    // added to the target (ONE, ONE)
    static constexpr uint32_t kAlphaAsColor = 0x8;   // the texture's alpha replicated as colour

    std::string mask;         // mask texture; empty: none
    uint32_t renderFlags = 0;
    bool doubled = false;     // texture x colour x 2
};

// Draws a named texture over a rectangle of the 1024 x 768 virtual screen, scaled to the
// viewport: how overlay items show their images (the splash among them). Handles are kept
// by name and allocated at first use. Main thread only.
class ScreenImageRenderer {
public:
    static constexpr float kVirtualWidth = 1024.0f;
    static constexpr float kVirtualHeight = 768.0f;

    ScreenImageRenderer();
    ~ScreenImageRenderer();
    ScreenImageRenderer(const ScreenImageRenderer&) = delete;
    ScreenImageRenderer& operator=(const ScreenImageRenderer&) = delete;

    // False when the texture cannot be had or the device refuses the draw.
    bool draw(gfx::Device& device, const std::string& texture, float x, float y, float width, float height,
              const float color[4]);
    // The same with a mask and render flags.
    bool draw(gfx::Device& device, const std::string& texture, float x, float y, float width, float height,
              const float color[4], const ScreenImageStyle& style);
    // The same for a handle of the caller's, at its current frame.
    bool draw(gfx::Device& device, const TextureHandle& handle, float x, float y, float width, float height,
              const float color[4], const ScreenImageStyle& style = {});
    // Releases the handle kept for a name (its texture is then unloaded when unused).
    void release(const std::string& texture);
    // Drops the device buffers (device loss); handles stay.
    void releaseDevice();
    // Releases every handle and the device buffers.
    void releaseAll();

private:
    TextureHandle* handleFor(const std::string& name);
    bool prepare(gfx::Device& device);

    std::map<std::string, std::unique_ptr<TextureHandle>> handles_;
    gfx::Ref<gfx::VertexBuffer> buffer_;
    gfx::Ref<gfx::VertexDeclaration> declaration_;
    gfx::Device* bufferDevice_ = nullptr;
};

} // namespace qm
