#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm::gfx {

// An OpenGL 3.3 core context on a platform window: the window handed in, or a hidden one of
// its own when none is. The context stays current on the creating (main) thread.
class GlContext {
public:
    // Null with a message in `error` when no context can be made.
    static std::unique_ptr<GlContext> create(void* window, std::uint32_t width, std::uint32_t height,
                                             std::string& error);
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    void makeCurrent();
    void swap();
    void setSwapInterval(int interval);
    // The window's size in pixels.
    void drawableSize(std::int32_t& width, std::int32_t& height) const;
    bool hasExtension(const char* name) const;
    std::string renderer() const;

private:
    GlContext() = default;

    void* window_ = nullptr;
    void* context_ = nullptr;
    bool ownsWindow_ = false;
};

} // namespace qm::gfx
