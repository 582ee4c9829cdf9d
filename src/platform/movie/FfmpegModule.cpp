/*
 * Finds the decoder module next to the running program, loads it on first use and asks its entry
 * point for a frame source.
 */
#include "platform/movie/FfmpegModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace qm::movie {
namespace {

// The folder of the running program, with its trailing '/'.
std::string programFolder()
{
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path without an error, so a completely filled buffer is treated as a
    // failure.
    if (n <= 0 || std::size_t(n) >= sizeof buffer)
        return {};
    const std::string path(buffer, std::size_t(n));
    return path.substr(0, path.rfind('/') + 1);
}

// Loaded once and never unloaded: FFmpeg keeps state in its globals.
FfmpegOpenFunction loadEntry()
{
    const std::string path = programFolder() + QM_FFMPEG_MODULE;
    // RTLD_NOW makes an unresolved function fail here rather than in the middle of a movie.
    void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    void* entry = module ? ::dlsym(module, kFfmpegOpenSymbol) : nullptr;
    if (!entry)
        std::fprintf(stderr, "Cannot load the movie decoder [%s]: %s\n", path.c_str(), ::dlerror());
    return reinterpret_cast<FfmpegOpenFunction>(entry);
}

} // namespace

std::unique_ptr<FrameSource> FfmpegModule::open(const FileRange& range)
{
    if (!range.valid())
        return nullptr;
    // The static is set once, so a failed load is remembered too and not tried again.
    static const FfmpegOpenFunction entry = loadEntry();
    return std::unique_ptr<FrameSource>(entry ? entry(&range, readFileRange) : nullptr);
}

} // namespace qm::movie
