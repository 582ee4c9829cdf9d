#pragma once

#include "platform/os/MainWindow.h"

#include <cstdint>
#include <string>

namespace qm {

class RenderDevice;

// The main window: creation, caption, close text and tear-down, over the OS
// layer's window. Main thread only.
class AppMainWindow {
public:
    static constexpr const char* kClassName = "GameDirect3D";
    // The stored Windows styles (kept for their values; the OS layer draws a
    // borderless window in both modes).
    static constexpr uint32_t kExTopMost = 0x00000008;
    static constexpr uint32_t kExAppWindow = 0x00040000;
    static constexpr uint32_t kPopup = 0x80000000;
    static constexpr uint32_t kVisible = 0x10000000;
    static constexpr uint32_t kClipSiblings = 0x04000000;
    static constexpr uint32_t kClipChildren = 0x02000000;
    static constexpr uint32_t kMaximize = 0x01000000;
    static constexpr uint32_t kSysMenu = 0x00080000;

    AppMainWindow() = default;
    virtual ~AppMainWindow() = default;
    AppMainWindow(const AppMainWindow&) = delete;
    AppMainWindow& operator=(const AppMainWindow&) = delete;

    // The device whose current settings row full screen takes its size from.
    void setRenderDevice(const RenderDevice* device) { renderDevice_ = device; }

    bool create();
    void destroyWindow();
    void fitToWorkArea();
    os::ScreenRect screenRect() const;
    void setCloseText(std::u16string_view text);

    bool exists() const { return window_.exists(); }
    os::MainWindow& window() { return window_; }

    bool active = true;
    bool fullScreen = false;
    uint32_t exStyle = 0;
    uint32_t style = 0;
    void* instance = nullptr;
    std::u16string caption;
    std::u16string closeText;

protected:
    os::MainWindow window_;
    const RenderDevice* renderDevice_ = nullptr;
    bool cursorHidden_ = false;
};

} // namespace qm
