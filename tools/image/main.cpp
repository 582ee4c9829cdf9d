// The image maker: files with known texels for tests and the demo.
//   qm-image dds OUT FORMAT W H COLOR [levels=N] [cube] [gradient]
//       FORMAT: a8r8g8b8 x8r8g8b8 l8 a8 dxt1 dxt3 dxt5; levels 0 (the default) is a full chain
//   qm-image tga OUT W H COLOR [bottom-up] [rle] [alpha] [gradient]
//                              [grey] [image-id] [short] [depth=N]   (malformed on purpose)
//   qm-image jpeg OUT W H COLOR [quality=N] [gradient]
//   qm-image png OUT W H COLOR [alpha] [grey-alpha] [gradient]
//   qm-image pair BASE W H COLOR        BASE.jpg (colour) and BASE.png (the alpha as grey)
//   qm-image font8x8 OUT                 the built-in font's atlas (a8r8g8b8 DDS, one level)
//   qm-image series PATTERN COUNT FORMAT W H
//       PATTERN holds %04i ("fire%04i.dds"); frame k is a DDS of colour 0xFF0000kk
// COLOR is 0xAARRGGBB in hex. Name variants ("wall-low", "wall0012-m03-high", "rock-s",
// "rock-n2", "rock-b") are just output names.
#include "Font8x8.h"
#include "ImageMaker.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using qm::image::Texels;

struct Args {
    std::vector<std::string> positional;
    std::vector<std::string> words;
    bool has(const std::string& word) const
    {
        for (const auto& w : words)
            if (w == word)
                return true;
        return false;
    }
    long value(const std::string& key, long fallback) const
    {
        for (const auto& w : words)
            if (w.rfind(key + "=", 0) == 0)
                return std::strtol(w.c_str() + key.size() + 1, nullptr, 0);
        return fallback;
    }
};

Args parse(int argc, char** argv, int positionals)
{
    Args a;
    for (int i = 2; i < argc; ++i)
        (int(a.positional.size()) < positionals ? a.positional : a.words).push_back(argv[i]);
    return a;
}

Texels texelsOf(const Args& a, size_t at, bool withColor = true)
{
    Texels t;
    t.width = uint32_t(std::strtoul(a.positional[at].c_str(), nullptr, 0));
    t.height = uint32_t(std::strtoul(a.positional[at + 1].c_str(), nullptr, 0));
    if (withColor)
        t.color = uint32_t(std::strtoul(a.positional[at + 2].c_str(), nullptr, 16));
    t.gradient = a.has("gradient");
    return t;
}

bool write(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (bytes.empty() || !qm::image::writeFile(path, bytes)) {
        std::fprintf(stderr, "can't make %s\n", path.c_str());
        return false;
    }
    return true;
}

bool run(const std::string& kind, int argc, char** argv)
{
    if (kind == "dds") {
        const Args a = parse(argc, argv, 5);
        if (a.positional.size() < 5)
            return false;
        std::vector<uint8_t> out;
        const Texels t = texelsOf(a, 2);
        return qm::image::makeDds(a.positional[1], t, uint32_t(a.value("levels", 0)), a.has("cube"), out) &&
               write(a.positional[0], out);
    }
    if (kind == "tga") {
        const Args a = parse(argc, argv, 4);
        if (a.positional.size() < 4)
            return false;
        qm::image::TgaOptions o;
        o.bottomUp = a.has("bottom-up");
        o.runLength = a.has("rle");
        o.alpha = a.has("alpha");
        o.grey = a.has("grey");
        o.imageId = a.has("image-id");
        o.shortData = a.has("short");
        o.depth = uint32_t(a.value("depth", 0));
        return write(a.positional[0], qm::image::makeTga(texelsOf(a, 1), o));
    }
    if (kind == "jpeg") {
        const Args a = parse(argc, argv, 4);
        return a.positional.size() == 4 &&
               write(a.positional[0], qm::image::makeJpeg(texelsOf(a, 1), int32_t(a.value("quality", 90))));
    }
    if (kind == "png") {
        const Args a = parse(argc, argv, 4);
        return a.positional.size() == 4 &&
               write(a.positional[0], qm::image::makePng(texelsOf(a, 1), a.has("grey-alpha"), a.has("alpha")));
    }
    if (kind == "pair") {
        const Args a = parse(argc, argv, 4);
        if (a.positional.size() != 4)
            return false;
        const Texels t = texelsOf(a, 1);
        return write(a.positional[0] + ".jpg", qm::image::makeJpeg(t, 95)) &&
               write(a.positional[0] + ".png", qm::image::makePng(t, true, true));
    }
    if (kind == "font8x8") {
        const Args a = parse(argc, argv, 1);
        if (a.positional.size() != 1)
            return false;
        const std::vector<uint32_t> atlas = qm::image::Font8x8::atlas();
        Texels t;
        t.width = qm::image::Font8x8::kAtlasWidth;
        t.height = qm::image::Font8x8::kAtlasHeight;
        t.pixels = &atlas;
        std::vector<uint8_t> out;
        return qm::image::makeDds("a8r8g8b8", t, 1, false, out) && write(a.positional[0], out);
    }
    if (kind == "series") {
        const Args a = parse(argc, argv, 5);
        if (a.positional.size() != 5)
            return false;
        const int count = std::atoi(a.positional[1].c_str());
        Texels t = texelsOf(a, 3, false);
        for (int k = 0; k < count; ++k) {
            char path[1024];
            std::snprintf(path, sizeof path, a.positional[0].c_str(), k);
            t.color = 0xFF000000u | uint32_t(k & 0xFF);
            std::vector<uint8_t> out;
            if (!qm::image::makeDds(a.positional[2], t, 1, false, out) || !write(path, out))
                return false;
        }
        return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || !run(argv[1], argc, argv)) {
        std::fprintf(stderr, "usage: see the head of tools/image/main.cpp\n");
        return 2;
    }
    return 0;
}
