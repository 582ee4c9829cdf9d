/*
 * Wraps one SDL window together with the process-wide video start and the signals that ask the
 * program to close. create starts video if needed, installs the signal handlers and makes the
 * window; destroy removes the window but leaves video running, so another can be created.
 * pollEvent merges the close flag set by the signal handler with SDL's queue into one stream of
 * WindowEvent. The video state, the headless mark and the last error are shared by all MainWindow
 * objects.
 */
#include "platform/os/MainWindow.h"

#include "platform/os/Cp1251.h"

#include <SDL.h>

#include <signal.h>

#include <atomic>
#include <cstring>

namespace qm::os {
namespace {

SDL_Window* sdl(void* window)
{
    return static_cast<SDL_Window*>(window);
}

// Set in a signal handler and taken by pollEvent, possibly on different threads, hence atomic.
std::atomic<bool> g_closeSignal{false};
// Until this is set, the functions that check it make no SDL call and give a default answer.
bool g_videoStarted = false;
bool g_headless = false;
std::string g_lastError;

void onCloseSignal(int)
{
    g_closeSignal.store(true);
}

bool initVideo()
{
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
        return true;
    g_lastError = SDL_GetError();
    return false;
}

// Loaded once and kept: destroying the last GL window would otherwise unload the driver,
// which keeps state in its globals (lost, and reported as leaked).
bool keepGlLoaded()
{
    // A failed load is remembered as well, so later windows go without OpenGL and no new attempt
    // is made.
    static const bool loaded = SDL_GL_LoadLibrary(nullptr) == 0;
    return loaded;
}

bool isHeadlessDriver(const char* driver)
{
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Several SDL events share one type, so one user action, such as minimizing a focused window, can
// give Deactivate more than once.
WindowEventType windowEventType(const SDL_WindowEvent& e)
{
    switch (e.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_SHOWN:
        return WindowEventType::Activate;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        return WindowEventType::Deactivate;
    case SDL_WINDOWEVENT_CLOSE:
        return WindowEventType::Close;
    default:
        return WindowEventType::Other;
    }
}

WindowEvent translate(const SDL_Event& e)
{
    WindowEvent event;
    switch (e.type) {
    case SDL_WINDOWEVENT:
        event.type = windowEventType(e.window);
        break;
    case SDL_QUIT:
        event.type = WindowEventType::Close;
        break;
    case SDL_DISPLAYEVENT:
        event.type = WindowEventType::DisplayChange;
        break;
    case SDL_TEXTINPUT:
        event.type = WindowEventType::Text;
        // SDL delivers UTF-8. A character above U+FFFF becomes two UTF-16 units in the same event.
        event.text = utf8ToUtf16(e.text.text);
        break;
    default:
        break;
    }
    return event;
}

} // namespace

MainWindow::~MainWindow()
{
    destroy();
}

// Starts video once; later calls return true at once. When the usual driver fails, the offscreen
// one is tried, and lastError keeps the first failure's message even if that succeeds.
bool MainWindow::startVideo()
{
    if (g_videoStarted)
        return true;
    // Must be set before SDL starts, or SDL would install its own handlers for SIGINT and SIGTERM;
    // catchCloseSignals handles those.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (!initVideo()) {
        // Over whatever driver the environment names.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
        if (!initVideo())
            return false;
    }
    g_videoStarted = true;
    g_headless = isHeadlessDriver(SDL_GetCurrentVideoDriver());
    return true;
}

bool MainWindow::headless()
{
    return g_headless;
}

std::string MainWindow::videoDriver()
{
    const char* driver = g_videoStarted ? SDL_GetCurrentVideoDriver() : nullptr;
    return driver ? driver : "";
}

std::string MainWindow::lastError()
{
    return g_lastError;
}

void MainWindow::catchCloseSignals()
{
    struct sigaction action{};
    action.sa_handler = onCloseSignal;
    // The handler only sets a flag: a call it interrupts in another thread goes on.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

// Drops a close request that pollEvent has not delivered yet.
void MainWindow::clearCloseSignal()
{
    g_closeSignal.store(false);
}

ScreenRect MainWindow::workArea()
{
    // Used as it is before video starts. The result holds edges, not a size: right is x + w and
    // bottom is y + h, just past the last pixel.
    SDL_Rect r{0, 0, 1024, 768};
    if (g_videoStarted)
        SDL_GetDisplayUsableBounds(0, &r);
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

ScreenRect MainWindow::desktopRect()
{
    SDL_Rect r{0, 0, 1024, 768};
    if (g_videoStarted)
        SDL_GetDisplayBounds(0, &r);
    return {r.x, r.y, r.x + r.w, r.y + r.h};
}

bool MainWindow::create(std::string_view className, std::string_view caption, int32_t width, int32_t height,
                        bool fullScreen)
{
    // An existing window is kept and the arguments are ignored; call destroy first to get a
    // different one.
    if (window_)
        return true;
    if (!startVideo())
        return false;
    catchCloseSignals();
    SDL_SetHint(SDL_HINT_APP_NAME, std::string(className).c_str());
    Uint32 flags = SDL_WINDOW_BORDERLESS | SDL_WINDOW_SHOWN;
    flags |= fullScreen ? SDL_WINDOW_FULLSCREEN : SDL_WINDOW_MAXIMIZED;
    // The OpenGL device draws on this window. Where no GL driver loads the window is still
    // made; only the GL device then fails.
    if (openGl_ && keepGlLoaded())
        flags |= SDL_WINDOW_OPENGL;
    // The caption comes in as Windows-1251 here, but as UTF-16 in setCaption; SDL wants UTF-8 from
    // both.
    window_ = SDL_CreateWindow(cp1251ToUtf8(caption).c_str(), 0, 0, width, height, flags);
    if (!window_) {
        g_lastError = SDL_GetError();
        return false;
    }
    // Text events arrive only while text input is on; destroy turns it off again.
    SDL_StartTextInput();
    return true;
}

void MainWindow::destroy()
{
    if (!window_)
        return;
    SDL_StopTextInput();
    SDL_DestroyWindow(sdl(window_));
    // Makes a second call harmless, such as the destructor's after an explicit destroy, and lets
    // create make a new window.
    window_ = nullptr;
}

ScreenRect MainWindow::rect() const
{
    // Without a window the rectangle is a default-constructed one.
    if (!window_)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(sdl(window_), &x, &y);
    SDL_GetWindowSize(sdl(window_), &w, &h);
    return {x, y, x + w, y + h};
}

void MainWindow::setCaption(std::u16string_view caption)
{
    if (window_)
        SDL_SetWindowTitle(sdl(window_), utf16ToUtf8(caption).c_str());
}

void MainWindow::clearCaption()
{
    if (window_)
        SDL_SetWindowTitle(sdl(window_), "");
}

void MainWindow::raise()
{
    if (window_) {
        // Takes away the always-on-top state and then shows the window in case it was hidden.
        SDL_SetWindowAlwaysOnTop(sdl(window_), SDL_FALSE);
        SDL_ShowWindow(sdl(window_));
    }
}

void MainWindow::showCursor(bool show)
{
    if (g_videoStarted)
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void MainWindow::leaveFullScreen()
{
    // A flag value of 0 means windowed mode.
    if (window_)
        SDL_SetWindowFullscreen(sdl(window_), 0);
}

// Delivers at most one event per call, so call it until it returns false to empty the queue.
bool MainWindow::pollEvent(WindowEvent& event)
{
    // Checked before the video test, so a close signal gets through even without video. The
    // exchange clears the flag, so signals that arrive between two polls give a single Close.
    if (g_closeSignal.exchange(false)) {
        event = WindowEvent{WindowEventType::Close, {}};
        return true;
    }
    if (!g_videoStarted)
        return false;
    SDL_Event e;
    if (!SDL_PollEvent(&e))
        return false;
    event = translate(e);
    return true;
}

} // namespace qm::os
