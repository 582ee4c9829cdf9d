/*
 * Runs the real GuiSystem inside a render core over a recording device, with a fake game behind
 * it. SetUp() wires these together, startOverlay() writes the package and starts script and
 * device, and then tests alternate tick() and frame(). What was drawn is read back from the text
 * of the device transcript, and particle draws are placed among the quads by the transcript length
 * noted when they happened. The core owns the GuiSystem, which holds the fake host, so gui and
 * fake are only borrowed pointers.
 */
#include "OverlayFixture.h"

#include "ImageMaker.h"
#include "core/stream/MemoryStream.h"
#include "core/time/FrameTimeStep.h"
#include "render/font/FontData.h"
#include "script/ScriptRegistrations.h"
#include "ui/StillFrameScript.h"

#include <lua.hpp>

#include <cstdio>
#include <sstream>

namespace qm::test {

uint32_t FakeStillFrameHost::findObject(const std::string& name)
{
    const auto it = objects.find(name);
    return it == objects.end() ? 0 : it->second;
}

int32_t FakeStillFrameHost::actionZone(uint32_t, const std::string& action)
{
    // The object is ignored, so an action has the same zone on every object; -1 means it has none.
    const auto it = zones.find(action);
    return it == zones.end() ? -1 : it->second;
}

StillFrameHost::LinkState FakeStillFrameHost::linkPosition(uint32_t object, int32_t, float& x, float& y)
{
    // Runs before the lookup, so a change the callback makes to places already counts for this
    // call. x and y stay untouched when the link is broken.
    if (duringLink)
        duringLink();
    const auto it = places.find(object);
    if (it == places.end())
        return LinkState::Broken;
    x = it->second.first;
    y = it->second.second;
    return LinkState::Ok;
}

std::unique_ptr<OverlayParticle> FakeStillFrameHost::createParticle(const std::string& name, const std::string& label)
{
    // This one name lets a test play a particle that can't be created.
    if (name == "missing")
        return {};
    auto particle = std::make_unique<FakeParticle>(name, label, note, particleDraws);
    // The caller owns the particle, so lastParticle is valid only while the caller keeps it.
    lastParticle = particle.get();
    return particle;
}

bool FakeStillFrameHost::readDataFile(const std::string& name, std::vector<uint8_t>& out)
{
    const auto it = files.find(name);
    if (it == files.end())
        return false;
    out = it->second;
    return true;
}

void OverlayFixture::SetUp()
{
    ScriptFixture::SetUp();
    renderer = std::make_unique<RecordingRenderer>();
    core = std::make_unique<RenderCore>(*renderer->device);
    auto owned = std::make_unique<GuiSystem>(core.get());
    gui = owned.get();
    auto host = std::make_unique<FakeStillFrameHost>();
    fake = host.get();
    // The stamp is the number of transcript lines so far, as in "particle spark@12"; frame() sorts
    // by it and cuts it off.
    fake->note = [this](const std::string& text) {
        drawOrder.push_back(text + "@" + std::to_string(renderer->factory->transcript().count()));
    };
    gui->setHost(std::move(host));
    // The local host is the fake game, already moved away; this->host is the script host.
    gui->stillFrames().setScriptHost(&this->host);
    core->setOverlay(std::move(owned));
    StillFrameData& data = gui->stillFrames();
    UnicodeInputBox& box = gui->inputBox();
    // The lambda holds references into the GuiSystem, so it must not run once the core is gone.
    this->host.registrations().set(ScriptRegistrations::kStillFrame, [&data, &box](lua_State* L) {
        registerStillFrameClasses(L, data);
        registerUnicodeEditClass(L, box);
    });
}

void OverlayFixture::TearDown()
{
    // The core works on the renderer's device, so it is shut down and freed while the renderer
    // still exists. It is null if SetUp() stopped early.
    if (core)
        core->shutdown();
    core.reset();
    ScriptFixture::TearDown();
}

std::vector<uint8_t> OverlayFixture::dds(uint32_t color, uint32_t size)
{
    image::Texels t;
    t.width = size;
    t.height = size;
    t.color = color;
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(image::makeDds("a8r8g8b8", t, 1, false, bytes));
    return bytes;
}

std::vector<uint8_t> OverlayFixture::testFont()
{
    FontData font;
    font.lineHeight = 8;
    for (int g = 0; g < 103; ++g)
        font.glyphs.push_back({float(g) / 128, float(g + 1) / 128, 0, 1, 1, 0});
    // The 95 codes 32..126 and the 8 codes from 0x410 make 103 glyphs: 'A' is 65 - 32 = 33. A
    // signed byte 0xC7 widens to 0xFFFFFFC7 and gets 95 + 7 = 102, the same glyph as 0x417.
    font.ranges = {{32, 126, 0, 0}, {0x410, 0x417, 95, 0}, {0xFFFFFFC0u, 0xFFFFFFC7u, 95, 0}};
    MemoryStream out;
    EXPECT_GT(font.write(out), 0);
    return std::vector<uint8_t>(out.data(), out.data() + out.size());
}

bool OverlayFixture::startOverlay(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& textures,
                                  const std::string& script)
{
    Files files;
    for (const auto& [name, bytes] : textures)
        files.push_back(this->bytes(".dds", "", name, bytes));
    files.insert(files.end(), extraFiles.begin(), extraFiles.end());
    if (!files.empty())
        writePackage(1, files);
    // The test's script follows the empty system_reset, so its own definition of that function
    // replaces this one.
    if (!start({{"main", "function system_reset() end\n" + script}})) {
        ADD_FAILURE() << ::testing::PrintToString(logTexts());
        return false;
    }
    core->setPackages(&db);
    gui->attachFonts(fontContext);
    VideoSettings row;
    IniFile config;
    // The chain stops at the first step that fails, and the log is then shown with the failure.
    const bool ok = renderer->start(row) && core->initForDevice() && core->initResources(config) &&
                    core->allocateRenderObjects();
    EXPECT_TRUE(ok) << ::testing::PrintToString(logTexts());
    return ok;
}

void OverlayFixture::tick(double dt)
{
    // The clock moves first, so the host's worldTime() and the step passed to the overlay agree.
    fake->now += dt;
    FrameTimeStep step;
    step.world.time = fake->now;
    step.world.step = dt;
    gui->tick(step);
}

std::vector<QuadDraw> OverlayFixture::frame()
{
    drawOrder.clear();
    renderer->mark();
    const size_t start = renderer->factory->transcript().count();
    EXPECT_TRUE(core->presentStillFrames());
    const auto lines = renderer->factory->transcript().since(start);
    std::vector<std::string> notes = std::move(drawOrder);
    drawOrder.clear();
    std::vector<QuadDraw> quads;
    // Kept from draw to draw, since a state the device already holds may not be sent again.
    QuadDraw current;
    size_t note = 0;
    // Puts back the notes made before the transcript line at upTo. With start 10, a note stamped
    // 12 came after two lines and goes in ahead of lines[2]. The last '@' is the stamp's, so a
    // label may contain one.
    auto flushNotes = [&](size_t upTo) {
        for (; note < notes.size(); ++note) {
            const size_t at = std::stoul(notes[note].substr(notes[note].rfind('@') + 1));
            if (at > upTo)
                break;
            drawOrder.push_back(notes[note].substr(0, notes[note].rfind('@')));
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        flushNotes(start + i);
        const std::string& line = lines[i];
        // The hexadecimal form must be tried first: %u would match the 0 of "0x80808080" and give
        // a factor of 0.
        unsigned value = 0;
        float m[16] = {};
        // Small values are written in decimal, large ones in hexadecimal.
        if (std::sscanf(line.c_str(), "setRenderState(TEXTUREFACTOR, 0x%X)", &value) == 1 ||
            std::sscanf(line.c_str(), "setRenderState(TEXTUREFACTOR, %u)", &value) == 1) {
            current.factor = value;
        } else if (std::sscanf(line.c_str(),
                               "setTransform(WORLD, [%f %f %f %f, %f %f %f %f, %f %f %f %f, %f %f %f %f])", &m[0],
                               &m[1], &m[2], &m[3], &m[4], &m[5], &m[6], &m[7], &m[8], &m[9], &m[10], &m[11],
                               &m[12], &m[13], &m[14], &m[15]) == 16) {
            current.sx = m[0], current.sy = m[5], current.tx = m[12], current.ty = m[13];
        } else if (line.rfind("drawPrimitive(", 0) == 0) {
            // Each drawPrimitive line counts as one entry, so a whole text is a single "quad".
            quads.push_back(current);
            drawOrder.push_back("quad");
        }
    }
    // Notes made after the last line are stamped with the final count, which the loop doesn't
    // reach.
    flushNotes(start + lines.size());
    return quads;
}

std::vector<std::string> OverlayFixture::frameCalls(const std::string& name) const
{
    return renderer->calls({name});
}

bool OverlayFixture::run(const std::string& chunk)
{
    const bool ok = exec(chunk);
    EXPECT_TRUE(ok) << lastError;
    return ok;
}

} // namespace qm::test
