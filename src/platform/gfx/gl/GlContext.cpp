/*
 * Makes an OpenGL context through SDL and wraps the window calls that go with it. create() starts
 * SDL's video and GL library once, sets the attributes, finds or makes a window and then creates
 * the context. The destructor takes down what the object owns. The GL queries need the context to
 * be current.
 */
#include "platform/gfx/gl/GlContext.h"

#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#include <SDL.h>

#include <cstring>

namespace qm::gfx {

namespace {

SDL_Window* sdl(void* window)
{
    return static_cast<SDL_Window*>(window);
}

// SDL reads these attributes when a window or context is created, so they must be set before
// either call in create().
void requestCoreProfile()
{
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Depth and stencil live in framebuffer objects; the window only receives finished frames.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// SDL's video subsystem and the GL driver stay loaded for the life of the process: the
// driver keeps state in its globals that unloading would lose (and leak-check as lost).
bool startOnce(std::string& error)
{
    // Only success is remembered: after a failure the next create() tries again, and a video start
    // whose library load failed is undone first.
    static bool started = false;
    if (!started && SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        started = SDL_GL_LoadLibrary(nullptr) == 0;
        if (!started)
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (!started)
        error = SDL_GetError();
    return started;
}

} // namespace

std::unique_ptr<GlContext> GlContext::create(void* window, std::uint32_t width, std::uint32_t height,
                                             std::string& error)
{
    std::unique_ptr<GlContext> c(new GlContext);
    if (!startOnce(error))
        return nullptr;
    requestCoreProfile();
    c->window_ = window;
    if (!window) {
        // The hidden window needs a real size, so a zero side becomes 1.
        const int w = static_cast<int>(width ? width : 1);
        const int h = static_cast<int>(height ? height : 1);
        c->window_ = SDL_CreateWindow("", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        // Decides whether the destructor destroys the window; one handed in stays with its caller.
        c->ownsWindow_ = c->window_ != nullptr;
    }
    if (c->window_)
        c->context_ = SDL_GL_CreateContext(sdl(c->window_));
    // Also reached when the hidden window could not be made. The message is copied before c goes
    // out of scope and cleans up.
    if (!c->context_) {
        error = SDL_GetError();
        return nullptr;
    }
    return c;
}

GlContext::~GlContext()
{
    // The context goes before the window it was created on.
    if (context_)
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (ownsWindow_)
        SDL_DestroyWindow(sdl(window_));
}

void GlContext::makeCurrent()
{
    SDL_GL_MakeCurrent(sdl(window_), static_cast<SDL_GLContext>(context_));
}

void GlContext::swap()
{
    SDL_GL_SwapWindow(sdl(window_));
}

void GlContext::setSwapInterval(int interval)
{
    SDL_GL_SetSwapInterval(interval);
}

void GlContext::drawableSize(std::int32_t& width, std::int32_t& height) const
{
    int w = 0;
    int h = 0;
    SDL_GL_GetDrawableSize(sdl(window_), &w, &h);
    width = w;
    height = h;
}

bool GlContext::hasExtension(const char* name) const
{
    // A core profile has no single extension string, so the names are fetched one by one and
    // compared whole.
    GLint count = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i) {
        const auto* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (ext && std::strcmp(ext, name) == 0)
            return true;
    }
    return false;
}

std::string GlContext::renderer() const
{
    const auto* s = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // glGetString can return null, which std::string must not be built from.
    return s ? s : "";
}

} // namespace qm::gfx
