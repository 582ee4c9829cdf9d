/*
 * Creates the main window over the OS layer and tears it down again. create() starts video,
 * records styles, picks size and renderer, then opens the window. Set fullScreen and the render
 * device before it, since the size and the OpenGL choice come from them.
 */
#include "engine/AppMainWindow.h"

#include "core/log/Log.h"
#include "platform/gfx/DeviceFactory.h"
#include "render/RenderDevice.h"

namespace qm {

bool AppMainWindow::create()
{
    // A second call leaves the existing window alone and succeeds.
    if (window_.exists())
        return true;
    if (!os::MainWindow::startVideo())
        return Log::systemError("Failed to register the window class");
    if (os::MainWindow::headless())
        Log::systemInfo("No display reachable: running headless on the [%s] video driver",
                        os::MainWindow::videoDriver().c_str());
    // The styles are only recorded; window_.create() is told just the mode.
    if (fullScreen) {
        exStyle = kExTopMost;
        style = kPopup | kVisible;
    } else {
        exStyle = kExTopMost | kExAppWindow;
        style = kPopup | kVisible | kClipSiblings | kClipChildren | kMaximize | kSysMenu;
    }
    os::MainWindow::showCursor(false);
    cursorHidden_ = true;
    const os::ScreenRect rect = screenRect();
    // Without a device factory yet, the window stays ready for OpenGL as before.
    const gfx::DeviceFactory* factory = renderDevice_ ? renderDevice_->factory() : nullptr;
    window_.setOpenGl(!factory || factory->drawsWithOpenGl());
    if (!window_.create(kClassName, "Loading...", rect.width(), rect.height(), fullScreen)) {
        destroyWindow();
        return Log::systemError("Window Creation Error.");
    }
    fitToWorkArea();
    return true;
}

os::ScreenRect AppMainWindow::screenRect() const
{
    // Without a device, full screen falls back to the work area.
    if (fullScreen && renderDevice_)
        return {0, 0, renderDevice_->current().res_width, renderDevice_->current().res_height};
    return os::MainWindow::workArea();
}

void AppMainWindow::fitToWorkArea()
{
    if (fullScreen || !window_.exists())
        return;
    if (!(window_.rect() == os::MainWindow::workArea()))
        window_.raise();
    // Passes the member to its own setter, which copies the text into a temporary before
    // assigning, so the view stays valid.
    setCloseText(closeText);
}

void AppMainWindow::setCloseText(std::u16string_view text)
{
    // No system menu exists over SDL: the text is kept for the window's owner.
    closeText = std::u16string(text);
}

void AppMainWindow::destroyWindow()
{
    window_.clearCaption();
    // Uses the flag as it is now, so it must still hold the mode the window was created in.
    if (fullScreen) {
        window_.leaveFullScreen();
        os::MainWindow::showCursor(true);
    }
    window_.destroy();
    instance = nullptr;
}

} // namespace qm
