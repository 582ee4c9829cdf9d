/*
 * Turns two kinds of evidence about what was drawn into simple facts a test can check. A text
 * transcript of render calls is split into frames at each present, and every draw is sorted by its
 * triangle counts and the world transform in force; drawing frames can then be grouped into runs.
 * Screenshots are judged by colour instead, over rectangles of the 1024 x 768 virtual screen
 * mapped to image pixels, and come back sorted by frame number. The picture inside a save gets a
 * similar but looser colour test over its whole area.
 */
#include "DemoRoomDraws.h"

#include "render/RenderDevice.h"
#include "render/image/ImageBuffer.h"
#include "render/image/JpegCodec.h"
#include "render/image/TgaCodec.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace qm::test {

namespace {

// The world transforms the screen pictures are drawn with: a unit quad scaled to the
// rectangle and moved to its centre, in the 1024 x 768 virtual screen.
const std::string kBackdropWorld = "[1024 0 0 0, 0 768 0 0, 0 0 1 0, 512 384 0 1]";
// Covers x 400 to 560 and y 200 to 520. The string is compared whole with the transcript's text,
// so spacing and number format matter as much as the values.
const std::string kDoorWorld = "[160 0 0 0, 0 320 0 0, 0 0 1 0, 480 360 0 1]";
// The subtitle line's text box: 800 wide, one line of the menu font at size 2, centred at 512.
const std::string kSubtitleWorld = "[800 0 0 0, 0 16 0 0, 0 0 1 0, 512 688 0 1]";
// Meshes are recognised by their vertex and triangle counts alone, here 5 and 3. A change to the
// model's geometry needs the same change here.
const std::string kHeroDraw = "drawIndexedPrimitive(TRIANGLELIST, 0, 0, 5, 0, 3)";
const std::string kSkyDraw = "drawIndexedPrimitive(TRIANGLELIST, 0, 0, 800, 0, 1482)";

// The triangle count of a drawPrimitive line.
int32_t primitives(const std::string& line)
{
    // The count is the last argument, so in "drawPrimitive(TRIANGLELIST, 0, 2)" the text after the
    // last comma before the bracket gives 2. A line with no comma gives 0.
    const size_t close = line.find(')');
    const size_t comma = line.rfind(',', close);
    return comma == std::string::npos ? 0 : std::atoi(line.c_str() + comma + 1);
}

// Adds one draw to the frame's total and to exactly one of meshes, screen quads or texts. The
// world transform matters only for the unindexed draws; hero and sky are told by the call's own
// text.
void count(FrameDraws& frame, const std::string& line, const std::string& world)
{
    ++frame.draws;
    if (line.rfind("drawIndexedPrimitive(", 0) == 0) {
        ++frame.meshes;
        frame.hero += line.rfind(kHeroDraw, 0) == 0 ? 1 : 0;
        frame.sky += line.rfind(kSkyDraw, 0) == 0 ? 1 : 0;
        return;
    }
    if (primitives(line) == 2) {
        ++frame.screenQuads;
        frame.backdrop += world == kBackdropWorld ? 1 : 0;
        frame.doorSprite += world == kDoorWorld ? 1 : 0;
        return;
    }
    ++frame.texts;
    frame.subtitle += world == kSubtitleWorld ? 1 : 0;
}

struct Rgb {
    int r, g, b;
};

// Pixels are stored blue, green, red, so index 2 is red. Each channel must be within the tolerance
// on its own.
bool near(const uint8_t* bgr, Rgb c, int tolerance)
{
    return std::abs(bgr[2] - c.r) <= tolerance && std::abs(bgr[1] - c.g) <= tolerance &&
           std::abs(bgr[0] - c.b) <= tolerance;
}

bool yellow(const uint8_t* bgr)
{
    return bgr[2] >= 200 && bgr[1] >= 200 && bgr[0] <= 110;
}

// Compares channels with each other instead of with a fixed colour, so lighter and darker greens
// both pass.
bool green(const uint8_t* bgr)
{
    return bgr[1] >= bgr[2] + 60 && bgr[1] >= bgr[0] + 60;
}

// The cap of 140 on green keeps this apart from yellow, which needs at least 200.
bool fireColour(const uint8_t* bgr)
{
    return bgr[2] >= 200 && bgr[1] >= 60 && bgr[1] <= 140 && bgr[0] <= 60;
}

// The picture's pixels over a rectangle of the virtual screen, which the 5:4 viewport shows.
class Picture {
public:
    // Keeps a reference to the image, which must outlive this object.
    explicit Picture(const ImageBuffer& image) : image_(image)
    {
        viewport_ = RenderDevice::fitViewportToAspect(uint32_t(image.width()), uint32_t(image.height()));
    }

    // Every pixel over the rectangle, or every step-th of its rows and columns.
    template <class Visit>
    int32_t visit(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t step, Visit visit) const
    {
        // Counts the pixels visited, not those covered: a step of 2 visits about a quarter of
        // them. Callers use it as the base for their shares.
        int32_t area = 0;
        for (int32_t y = row(y0); y < row(y1); y += step)
            for (int32_t x = column(x0); x < column(x1); x += step, ++area)
                visit(image_.pixels() + y * image_.rowBytes() + x * image_.bytesPerPixel());
        return area;
    }
    // Nine tenths of the rectangle's pixels pass the test.
    template <class Test>
    bool fills(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Test test) const
    {
        int32_t n = 0;
        const int32_t area = visit(x0, y0, x1, y1, 1, [&](const uint8_t* c) { n += test(c) ? 1 : 0; });
        // A rectangle that maps to no pixels fails; without the area check 0 >= 0 would let it
        // pass.
        return area > 0 && n * 10 >= area * 9;
    }

private:
    int32_t column(int32_t x) const
    {
        // Scales first and then divides, in whole numbers: in a viewport 640 wide starting at 0, x
        // 512 gives column 320. The clamp allows the width itself because the result also serves
        // as the exclusive end of a loop.
        return std::clamp(int32_t(viewport_.x) + x * int32_t(viewport_.width) / 1024, 0, image_.width());
    }
    int32_t row(int32_t y) const
    {
        return std::clamp(int32_t(viewport_.y) + y * int32_t(viewport_.height) / 768, 0, image_.height());
    }

    const ImageBuffer& image_;
    gfx::Viewport viewport_;
};

ShotView view(const ImageBuffer& image, uint64_t frame)
{
    const Picture p(image);
    ShotView v;
    v.frame = frame;
    // The whole screen, every second row and column.
    int32_t backdrop = 0, hero = 0, fire = 0;
    const int32_t area = p.visit(0, 0, 1024, 768, 2, [&](const uint8_t* c) {
        backdrop += near(c, {64, 72, 80}, 6) ? 1 : 0;
        hero += green(c) ? 1 : 0;
        fire += fireColour(c) ? 1 : 0;
    });
    // At least 30 percent of the samples must have the backdrop's colour, which leaves room for
    // whatever is drawn in front of it.
    v.room = backdrop * 10 >= area * 3;
    // The 12 are samples on every second row and column, so they stand for roughly 48 pixels of
    // the image.
    v.hero = hero >= 12;
    v.fire = fire >= 12;
    // The door picture's lower part, below the hero and the door's model.
    v.doorShut = p.fills(410, 445, 550, 515, [](const uint8_t* c) { return near(c, {138, 90, 48}, 12); });
    // Same rectangle, 10 units inside the door picture's sides and 5 above its bottom edge. The
    // two colour ranges don't overlap, so shut and open can't both be true, but both are false
    // when something else fills the area.
    v.doorOpen = p.fills(410, 445, 550, 515, [](const uint8_t* c) { return near(c, {32, 32, 32}, 12); });
    int32_t text = 0;
    // The text box spans y 680 to 696; the strip adds 8 units above and 16 below, and every pixel
    // is read because glyph strokes are thin.
    p.visit(112, 672, 912, 712, 1, [&](const uint8_t* c) { text += yellow(c) ? 1 : 0; });
    v.subtitle = text >= 10;
    return v;
}

} // namespace

std::vector<FrameDraws> transcriptFrames(const std::string& path)
{
    std::ifstream in(path);
    // Starts with one open frame, so there is always a last one to count into. A file that can't
    // be opened leaves just this frame, and the result is empty once it is dropped.
    std::vector<FrameDraws> frames(1);
    std::string line, world;
    // The world text carries over from draw to draw and across frames until the next setTransform.
    // The prefix is 20 characters long, so a length of the bracket's position minus 19 keeps both
    // brackets, as in the constants above.
    while (std::getline(in, line)) {
        if (line.rfind("present(", 0) == 0)
            frames.emplace_back();
        else if (line.rfind("setTransform(WORLD, ", 0) == 0)
            world = line.substr(20, line.find(']') - 19);
        else if (line.rfind("draw", 0) == 0)
            count(frames.back(), line, world);
    }
    frames.pop_back(); // what follows the last present was never shown
    return frames;
}

// Each pair is a first frame and the one after the last. Draw counts 0, 3, 2, 0, 1 give (1, 3) and
// (4, 5).
std::vector<std::pair<size_t, size_t>> drawingRuns(const std::vector<FrameDraws>& frames)
{
    std::vector<std::pair<size_t, size_t>> runs;
    for (size_t i = 0; i < frames.size(); ++i) {
        if (frames[i].draws == 0)
            continue;
        // The last run ends at i only if the frame before this one drew too; otherwise a gap lies
        // between and a new run opens.
        if (runs.empty() || runs.back().second != i)
            runs.emplace_back(i, i);
        runs.back().second = i + 1;
    }
    return runs;
}

std::vector<ShotView> readShots(const std::string& folder)
{
    std::vector<ShotView> shots;
    std::error_code error;
    // With the error code a missing folder gives an empty result instead of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("frame-", 0) != 0 || entry.path().extension() != ".tga")
            continue;
        // Read at once: a picture is near a megabyte.
        std::vector<uint8_t> bytes(size_t(entry.file_size(error)));
        std::ifstream in(entry.path(), std::ios::binary);
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        ImageBuffer image;
        if (TgaCodec::loadTGA(bytes.data(), uint32_t(bytes.size()), image))
            shots.push_back(view(image, std::strtoull(name.c_str() + 6, nullptr, 10)));
    }
    // Directory order is unspecified, and the sort uses the parsed number, so frame-9 comes before
    // frame-10 whether or not names are padded.
    std::sort(shots.begin(), shots.end(), [](const ShotView& a, const ShotView& b) { return a.frame < b.frame; });
    return shots;
}

std::string describe(const std::vector<ShotView>& shots)
{
    std::ostringstream out;
    for (const ShotView& s : shots)
        out << "frame " << s.frame << ":" << (s.room ? " room" : "") << (s.doorShut ? " door-shut" : "")
            << (s.doorOpen ? " door-open" : "") << (s.hero ? " hero" : "") << (s.subtitle ? " subtitle" : "")
            << (s.fire ? " fire" : "") << "\n";
    return out.str();
}

// Sets seen on both outcomes, so a caller can report what was found whether or not the picture
// passes.
bool savePictureShowsTheRoom(const std::vector<uint8_t>& save, std::string& seen)
{
    ImageBuffer image;
    if (save.empty() || !JpegCodec::loadJPEG(image, save.data(), uint32_t(save.size()), false)) {
        seen = "no picture";
        return false;
    }
    int32_t backdrop = 0, hero = 0;
    for (int32_t y = 0; y < image.height(); ++y)
        for (int32_t x = 0; x < image.width(); ++x) {
            const uint8_t* c = image.pixels() + y * image.rowBytes() + x * image.bytesPerPixel();
            // Tolerance is 20 here against 6 for the screenshots, and green needs a lead of 40
            // instead of 60, because JPEG compression shifts colours.
            backdrop += near(c, {64, 72, 80}, 20) ? 1 : 0;
            hero += c[1] >= c[2] + 40 && c[1] >= c[0] + 40 ? 1 : 0;
        }
    const int32_t area = image.width() * image.height();
    seen = std::to_string(image.width()) + "x" + std::to_string(image.height()) + ", backdrop " +
           std::to_string(backdrop) + ", hero " + std::to_string(hero);
    // For a 128 x 96 picture, 12288 pixels, at least 4916 must match the backdrop, along with 20
    // green ones.
    return backdrop * 10 >= area * 4 && hero >= 20;
}

} // namespace qm::test
