// The movie maker: writes test movies for the engine's movie textures. Every pixel of
// frame n is coloured by n, so a picture read back names its frame:
// blue = n & 0xFF, green = n >> 8, red = 0x40; alpha 0xFF, or 0x80 with --alpha.
//   qm-movie [options] OUTPUT
//   --width W        frame width (16 by default)
//   --height H       frame height (16 by default)
//   --frames N       frame count (10 by default)
//   --rate FPS       frames per second (10 by default)
//   --alpha          keep an alpha channel
// The output is packaged raw as a ".bik"; its sound track, if any, is an
// ".ogg" of the same name of the kind "ambient" (made by qm-ogg).
#include "platform/movie/ffmpeg/FfmpegMovieWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using qm::movie::FfmpegMovieWriter;
using qm::movie::MovieInfo;

struct Options {
    MovieInfo info;
    std::string output;
};

int usage()
{
    std::fprintf(stderr, "usage: qm-movie [--width W] [--height H] [--frames N] [--rate FPS] [--alpha] OUTPUT\n");
    return 2;
}

bool number(const char* text, std::uint32_t low, std::uint32_t high, std::uint32_t& out)
{
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (!end || *end || value < low || value > high)
        return false;
    out = std::uint32_t(value);
    return true;
}

bool parse(int argc, char** argv, Options& o)
{
    o.info.width = 16;
    o.info.height = 16;
    o.info.frameCount = 10;
    o.info.frameRate = 10;
    o.info.frameRateDiv = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--alpha") {
            o.info.hasAlpha = true;
        } else if (a == "--width" && hasValue) {
            if (!number(argv[++i], 2, 4096, o.info.width))
                return false;
        } else if (a == "--height" && hasValue) {
            if (!number(argv[++i], 2, 4096, o.info.height))
                return false;
        } else if (a == "--frames" && hasValue) {
            if (!number(argv[++i], 1, 65535, o.info.frameCount))
                return false;
        } else if (a == "--rate" && hasValue) {
            if (!number(argv[++i], 1, 240, o.info.frameRate))
                return false;
        } else if (a.rfind("--", 0) == 0 || !o.output.empty()) {
            return false;
        } else {
            o.output = a;
        }
    }
    return !o.output.empty();
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return usage();
    const std::uint8_t alpha = o.info.hasAlpha ? 0x80 : 0xFF;
    const std::uint32_t pixels = o.info.width * o.info.height;
    const auto bytes = FfmpegMovieWriter::write(o.info, FfmpegMovieWriter::Codec::Lossless,
                                                [&](std::uint32_t n, std::uint8_t* bgra) {
                                                    for (std::uint32_t p = 0; p < pixels; ++p) {
                                                        *bgra++ = std::uint8_t(n & 0xFF);
                                                        *bgra++ = std::uint8_t(n >> 8);
                                                        *bgra++ = 0x40;
                                                        *bgra++ = alpha;
                                                    }
                                                });
    if (bytes.empty()) {
        std::fprintf(stderr, "qm-movie: the encoder made no movie\n");
        return 1;
    }
    std::ofstream out(o.output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "qm-movie: can't write %s\n", o.output.c_str());
        return 1;
    }
    return 0;
}
