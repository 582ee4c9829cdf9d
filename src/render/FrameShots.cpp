/*
 * Turns the setting into an interval and a folder, counts presents, and on the chosen ones copies
 * the front buffer through a system-memory surface into a TGA file. Only files written in full
 * count towards the limit; after a failure the next try comes at the next multiple of the
 * interval.
 */
#include "render/FrameShots.h"

#include "platform/gfx/Device.h"
#include "platform/gfx/Surface.h"
#include "platform/os/SafeFileWriter.h"
#include "render/image/ImageBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {

namespace {

constexpr unsigned long kMostEvery = 1000000;

} // namespace

FrameShots FrameShots::fromSetting(const char* setting)
{
    FrameShots shots;
    if (!setting || !*setting)
        return shots;
    char* end = nullptr;
    const unsigned long every = std::strtoul(setting, &end, 10);
    // Only the first colon separates, so "30:C:/shots" gives 30 and "C:/shots". Zero is refused
    // because the interval is later a divisor; a number too large for strtoul comes back as its
    // maximum and fails the upper limit.
    if (end == setting || *end != ':' || end[1] == '\0' || every == 0 || every > kMostEvery) {
        std::fprintf(stderr, "QM_FRAME_SHOTS: expected <every>:<folder>, got %s\n", setting);
        return shots;
    }
    shots.every_ = uint32_t(every);
    shots.folder_ = end + 1;
    return shots;
}

void FrameShots::afterPresent(gfx::Device& device, uint32_t width, uint32_t height, gfx::Format format)
{
    const uint64_t frame = frame_++;
    // The active test comes first and keeps the modulo from dividing by zero. With an interval of
    // 30, frames 0, 30 and 60 are shots.
    if (!active() || written_ >= kMaxShots || frame % every_ != 0)
        return;
    if (write(device, width, height, format, frame))
        ++written_;
}

bool FrameShots::write(gfx::Device& device, uint32_t width, uint32_t height, gfx::Format format, uint64_t frame) const
{
    // Both formats left after this take four bytes a pixel, which the copy loop below relies on.
    if (format != gfx::Format::A8R8G8B8)
        format = gfx::Format::X8R8G8B8;
    gfx::Ref<gfx::Surface> front;
    if (gfx::failed(device.createOffscreenPlainSurface(width, height, format, gfx::Pool::SystemMem, front))
        || gfx::failed(device.getFrontBufferData(0, front.get())))
        return false;
    gfx::LockedRect locked;
    if (gfx::failed(front->lockRect(locked, nullptr, gfx::lock::ReadOnly)))
        return false;
    ImageBuffer image;
    image.setSize(false, int32_t(height), int32_t(width));
    for (uint32_t y = 0; y < height; ++y) {
        // Source rows are stepped by the surface's pitch, which may be wider than four bytes times
        // the width.
        const auto* row = static_cast<const uint8_t*>(locked.bits) + size_t(y) * size_t(locked.pitch);
        uint8_t* to = image.pixels() + size_t(y) * size_t(image.rowBytes());
        // A pixel lies in memory as blue, green, red and a fourth byte; TGA wants the first three
        // in that order.
        for (uint32_t x = 0; x < width; ++x)
            std::memcpy(to + x * 3, row + x * 4, 3);
    }
    front->unlockRect();
    image.writeTgaHeader();
    char name[32];
    std::snprintf(name, sizeof name, "/frame-%llu.tga", static_cast<unsigned long long>(frame));
    os::SafeFileWriter file(folder_ + name);
    return file.write(image.data(), int64_t(ImageBuffer::kHeaderSize) + image.pixelByteCount()) && file.commit();
}

} // namespace qm
