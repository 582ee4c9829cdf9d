#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace qm {

// The selected video mode of the settings (the part the window needs).
struct VideoMode {
    int32_t width = 1024;
    int32_t height = 768;
    bool windowed = true;
};

// The graphics device and its display modes.
// Seam: connects and creates a device that draws nothing.
class RenderDevice {
public:
    bool connect();
    bool createDevice();
    bool hasDevice() const { return hasDevice_; }
    // Releases the device; the render core's device data goes first.
    void releaseDevice();
    void endSceneAndPresent();
    bool postProcessing() const { return postProcessing_; }
    const VideoMode& selectedMode() const { return selectedMode_; }

    // A device that cannot be restored logs its critical error and asks the
    // program to quit through this.
    void setQuitRequest(std::function<void()> request) { quitRequest_ = std::move(request); }
    void requestQuit();

private:
    bool connected_ = false;
    bool hasDevice_ = false;
    bool postProcessing_ = false;
    VideoMode selectedMode_;
    std::function<void()> quitRequest_;
    static constexpr std::chrono::microseconds kFrameInterval{16667};
    std::chrono::steady_clock::time_point nextPresent_;
};

} // namespace qm
