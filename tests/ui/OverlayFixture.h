#pragma once

#include "ScriptFixture.h"
#include "core/time/TimeManager.h"
#include "render/RecordingRenderer.h"
#include "resources/manager/ResourceContext.h"
#include "support/RecordingSession.h"
#include "render/RenderCore.h"
#include "ui/GuiSystem.h"

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// A particle that records what the overlay asks of it.
class FakeParticle : public OverlayParticle {
public:
    using Note = std::function<void(const std::string&)>;
    FakeParticle(std::string resource, std::string label, Note note, std::function<void()> draws = {})
        : resource_(std::move(resource)), label_(std::move(label)), note_(std::move(note)), draws_(std::move(draws))
    {
    }
    const std::string& resourceName() const override { return resource_; }
    bool shown() const override { return shown_; }
    void show() override { shown_ = true; }
    bool paused() const override { return paused_; }
    void setPaused(bool paused) override { paused_ = paused; }
    void restartEmitters() override {}
    void reset(const FrameTimeStep&) override {}
    bool ready() const override { return true; }
    std::vector<Point>& emitterPoints() override { return points; }
    void setEmissionPower(float) override {}
    void update(const FrameTimeStep&) override {}
    void moveTo(float, float, float) override {}
    void updateSecondPhase(const FrameTimeStep&) override {}
    void renderToOverlay(const FrameTimeStep&) override
    {
        note_("particle " + label_);
        if (draws_)
            draws_();
    }

    std::vector<Point> points;

private:
    std::string resource_, label_;
    Note note_;
    std::function<void()> draws_;
    bool shown_ = false, paused_ = true;
};

// The game around the overlay, set by the test.
class FakeStillFrameHost : public StillFrameHost {
public:
    int32_t inputKind() const override { return kind; }
    bool showsScene() const override { return scene; }
    float cursorX() const override { return cx; }
    float cursorY() const override { return cy; }
    double worldTime() const override { return now; }
    bool blurHalos() const override { return halos; }
    uint32_t findObject(const std::string& name) override;
    int32_t actionZone(uint32_t object, const std::string& action) override;
    LinkState linkPosition(uint32_t object, int32_t zone, float& x, float& y) override;
    std::unique_ptr<OverlayParticle> createParticle(const std::string& name, const std::string& label) override;
    bool readDataFile(const std::string& name, std::vector<uint8_t>& out) override;

    int32_t kind = 2;
    bool scene = true;
    float cx = 0, cy = 0;
    double now = 0;
    bool halos = false;
    std::map<std::string, uint32_t> objects;            // name -> handle
    std::map<std::string, int32_t> zones;               // action -> zone (every object)
    std::map<uint32_t, std::pair<float, float>> places; // handle -> screen position
    std::map<std::string, std::vector<uint8_t>> files;
    FakeParticle::Note note; // where particle draws are noted
    std::function<void()> particleDraws; // what a particle made later draws, besides its note
    std::function<void()> duringLink;
    FakeParticle* lastParticle = nullptr;
};

// One quad drawn: its texture factor and world matrix's scale and translation.
struct QuadDraw {
    uint32_t factor = 0;
    float sx = 0, sy = 0, tx = 0, ty = 0;
};

// A script host with the overlay's classes, over a render core on the recording backend
// whose package holds the test's textures; the clock and the cursor are the test's.
class OverlayFixture : public ScriptFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // Textures (name -> DDS bytes) go into package 1; then the host and the device start.
    bool startOverlay(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& textures,
                      const std::string& script = "");
    static std::vector<uint8_t> dds(uint32_t color = 0xFF808080u, uint32_t size = 4);
    // The test font: codes 32..126 are glyphs 0..94 (glyph g spans u g/128 .. (g+1)/128,
    // v 0 .. 1), U+0410..U+0417 and the signed bytes 0xC0..0xC7 glyphs 95..102; every
    // advance 1, line height 8.
    static std::vector<uint8_t> testFont();
    // Files added to the textures' package by startOverlay (fonts, for instance).
    Files extraFiles;

    StillFrameData& overlay() { return gui->stillFrames(); }
    StillFrameDataItem* item(const char* name) { return overlay().find(name); }
    // Advances the world clock by dt and runs the overlay's tick.
    void tick(double dt);
    // One presented frame of the overlay; the quads drawn and the particles' draws mixed in
    // order as "quad" and "particle <name>".
    std::vector<QuadDraw> frame();
    std::vector<std::string> drawOrder;
    // Transcript lines of the last frame whose call is named.
    std::vector<std::string> frameCalls(const std::string& name) const;
    bool run(const std::string& chunk);

    TimeManager clocks;
    RecordingSession session;
    ResourceContext fontContext{db, clocks, session};
    FakeStillFrameHost* fake = nullptr;
    std::unique_ptr<RecordingRenderer> renderer;
    std::unique_ptr<RenderCore> core;
    GuiSystem* gui = nullptr;
};

} // namespace qm::test
