#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::os {

struct ScreenRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool operator==(const ScreenRect&) const = default;
};

// The window's messages, in the engine's terms.
enum class WindowEventType {
    Activate, // focus gained, restored, shown
    Deactivate, // focus lost, minimised, hidden
    Close, // the close button, or SIGINT / SIGTERM
    DisplayChange, // the desktop's displays changed
    Text, // typed text, as UTF-16 units
    Other, // anything else: taken off the queue and dropped
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Other;
    std::u16string text;
};

// The one main window, over SDL2. With no display reachable the video starts on
// SDL's offscreen driver instead, and the program runs headless.
// Main thread only, except the close signals, which any thread may receive.
class MainWindow {
public:
    MainWindow() = default;
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    // Starts the video subsystem once; false with lastError() when no driver starts.
    static bool startVideo();
    static bool headless();
    static std::string videoDriver();
    static std::string lastError();
    // SIGINT and SIGTERM become a Close event instead of ending the process.
    static void catchCloseSignals();
    // Tests only: forgets a close signal not yet taken.
    static void clearCloseSignal();

    // The desktop's usable area, and its whole size.
    static ScreenRect workArea();
    static ScreenRect desktopRect();

    // A borderless window at (0, 0) of the given size, with "Loading..." as its caption.
    bool create(std::string_view className, std::string_view caption, int32_t width, int32_t height, bool fullScreen);
    // Whether the window is made for OpenGL drawing (the default). Without it no GL driver
    // is loaded, which a device that draws elsewhere never needs.
    void setOpenGl(bool on) { openGl_ = on; }
    void destroy();
    bool exists() const { return window_ != nullptr; }
    // The platform window the graphics device draws on; null before create.
    void* nativeWindow() const { return window_; }
    ScreenRect rect() const;
    void setCaption(std::u16string_view caption);
    void clearCaption();
    void raise();
    static void showCursor(bool show);
    // Restores the desktop's display mode after a full-screen window.
    void leaveFullScreen();

    // Takes one waiting message; false when none waits.
    bool pollEvent(WindowEvent& event);

private:
    void* window_ = nullptr; // the SDL window
    bool openGl_ = true;
};

} // namespace qm::os
