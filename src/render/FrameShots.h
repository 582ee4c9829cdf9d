#pragma once

#include <cstdint>
#include <string>

namespace qm {

namespace gfx {
class Device;
enum class Format : std::uint32_t;
}

// Test switch QM_FRAME_SHOTS=<every>:<folder>: every <every>-th presented frame is read back
// from the front buffer, as the display shows it, and written as <folder>/frame-<n>.tga
// (24-bit, top-down), n counting presents from 0; at most kMaxShots files a run. Main thread
// only.
class FrameShots {
public:
    static constexpr int32_t kMaxShots = 100;

    // Off for an absent or empty setting; a malformed one is reported on standard error and
    // leaves it off.
    static FrameShots fromSetting(const char* setting);

    bool active() const { return every_ > 0; }
    int32_t written() const { return written_; }
    // Counts the present that just happened and writes its frame when it is a shot.
    // The back buffer's size and format (a read-back copies into a surface of that format).
    void afterPresent(gfx::Device& device, uint32_t width, uint32_t height, gfx::Format format);

private:
    bool write(gfx::Device& device, uint32_t width, uint32_t height, gfx::Format format, uint64_t frame) const;

    uint32_t every_ = 0;
    std::string folder_;
    uint64_t frame_ = 0;
    int32_t written_ = 0;
};

} // namespace qm
