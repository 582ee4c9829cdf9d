// 300 image items drawn a frame through the overlay, and the same 300 textured quads drawn
// straight through the graphics layer by a lean loop that sets the states they share once a
// frame and then, per quad, its world transform and draw. The items follow a path: each frame
// moves, turns and resizes them, changes their colour and hides a few; every repeat takes
// another stretch of the path. Between frames the scene draws through the state cache.
// Check, untimed, every frame of the path on the recording backend: at each draw the device
// holds, in every state the lean loop sets (states, samplers, stages, transforms, textures,
// stream), what it holds at the lean loop's draw of that quad; and the scene's draw after the
// overlay finds the device as it does when the cache sends everything again. Then the path is
// played again on a device that passes none of a frame's calls on and only counts them, each
// frame timed on its own, and every timed frame of each side must make the calls, draws and
// world positions of its untimed twin and set the same values in the same places.
// Goal: the overlay at most 1.5 times the lean loop.
#include "ImageMaker.h"
#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "platform/os/NativePath.h"
#include "render/DeviceStateCache.h"
#include "render/DynamicBatch.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/SplashImage.h"
#include "support/DrawStateTrace.h"
#include "ui/GuiSystem.h"

#include "BenchReport.h"
#include "CountingDevice.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kItems = 300;
constexpr int kFrames = 20;
constexpr int kRepeats = 15;
constexpr float kDegrees = 0.017453292f;

// Where item `item` is at step `step` of the path, how it is turned, whether it shows.
struct PathPose {
    float x, y, width, height, angle;
    bool visible;
};

PathPose poseAt(int item, int step)
{
    const float t = float(step) * 0.05f + float(item) * 0.37f;
    PathPose p;
    p.width = 40.0f + 8.0f * std::sin(t);
    p.height = 40.0f + 8.0f * std::cos(t * 1.3f);
    p.x = float(item % 20) * 50.0f + 6.0f * std::cos(t);
    p.y = float(item / 20) * 50.0f + 6.0f * std::sin(t * 0.7f);
    p.angle = item % 3 == 0 ? std::fmod(float(step * 3 + item * 7), 360.0f) : 0.0f;
    p.visible = (item + step) % 37 != 0;
    return p;
}

// The colour every item has at the step.
ScriptColor colourAt(int step)
{
    ScriptColor c;
    c.r = c.g = c.b = 0.5f;
    c.a = 0.5f + 0.25f * std::sin(float(step) * 0.1f);
    return c;
}

struct Rig {
    Rig()
    {
        folder = std::filesystem::temp_directory_path() / ("qm-bench-overlay-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        image::Texels t;
        t.width = t.height = 16;
        std::vector<uint8_t> bytes;
        image::makeDds("a8r8g8b8", t, 1, false, bytes);
        image::writeFile((folder / "splash_screen.dds").string(), bytes);
        auto made = std::make_unique<gfx::RecordingFactory>(
            std::vector<gfx::AdapterDescription>{gfx::AdapterDescription::shaderModel2Card()});
        factory = made.get();
        device = std::make_unique<RenderDevice>(std::make_unique<gfx::CountingFactory>(std::move(made)));
        device->setFramePacing(false);
        core = std::make_unique<RenderCore>(*device);
        auto owned = std::make_unique<GuiSystem>(core.get());
        gui = owned.get();
        core->setOverlay(std::move(owned));
        IniFile config;
        device->connect();
        device->current() = VideoSettings{};
        ok = device->createDevice() && core->initForDevice() && core->initResources(config) &&
             core->allocateRenderObjects();
        registerSplashImage(core->textures(), "splash_screen.dds", os::fromNativePath(folder.string()));
        for (int i = 0; i < kItems && ok; ++i) {
            StillFrameDataItem* item = gui->stillFrames().create(("item" + std::to_string(i)).c_str());
            ok = item->setTexture("splash_screen", 0, false, false);
            items.push_back(item);
        }
    }
    ~Rig()
    {
        core->shutdown();
        core.reset();
        std::filesystem::remove_all(folder);
    }

    // The items where the path has them at the step.
    void moveTo(int step)
    {
        const ScriptColor colour = colourAt(step);
        for (int i = 0; i < kItems; ++i) {
            const PathPose p = poseAt(i, step);
            StillFrameDataItem& item = *items[size_t(i)];
            item.setRect(p.x, p.y, p.width, p.height);
            item.angle = p.angle;
            item.visible = p.visible;
            item.setColor(colour.r, colour.g, colour.b, colour.a);
        }
    }

    std::filesystem::path folder;
    gfx::RecordingFactory* factory = nullptr;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCore> core;
    GuiSystem* gui = nullptr;
    std::vector<StillFrameDataItem*> items;
    bool ok = false;
};

using gfx::RenderState;
using gfx::SamplerState;
using gfx::TextureStageState;

// One frame of the overlay's items.
void overlayFrame(Rig& r)
{
    gfx::Device& d = *r.device->device();
    d.beginScene();
    r.gui->render();
    d.endScene();
}

// A draw of the scene through the state cache, as the scene's draws before and after the
// overlay are made.
void sceneDraw(Rig& r)
{
    gfx::Device& d = *r.device->device();
    d.beginScene();
    const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const uint32_t colour = 0xFFFFFFFFu;
    DynamicBatch& batch = r.core->environment().batch();
    batch.add(DynamicBatch::Triangles, nullptr, positions, nullptr, 3, &colour, 1, nullptr);
    batch.flush();
    d.endScene();
}

// The same quads drawn with the graphics layer alone: one unit quad, the same fixed
// transforms and the states, texture and colour a plain item takes, set once a frame; each
// visible quad sets its world matrix (the item's transform without a pivot) and draws.
class LeanQuads {
public:
    explicit LeanQuads(Rig& r) : d_(*r.device->device())
    {
        texture_ = r.core->textures().find("splash_screen")->texture();
        alpha_ = r.core->textures().find("splash_screen")->hasAlpha();
        static const float quad[6][5] = {
            {-0.5f, -0.5f, 0, 0, 0}, {-0.5f, 0.5f, 0, 0, 1}, {0.5f, -0.5f, 0, 1, 0},
            {-0.5f, 0.5f, 0, 0, 1},  {0.5f, -0.5f, 0, 1, 0}, {0.5f, 0.5f, 0, 1, 1},
        };
        void* data = nullptr;
        const gfx::VertexElement elements[] = {
            {0, 0, gfx::DeclType::Float3, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0},
            {0, 12, gfx::DeclType::Float2, gfx::DeclMethod::Default, gfx::DeclUsage::TexCoord, 0},
            {0xFF, 0, gfx::DeclType::Unused, gfx::DeclMethod::Default, gfx::DeclUsage::Position, 0}};
        ok_ = gfx::succeeded(d_.createVertexBuffer(sizeof quad, gfx::usage::WriteOnly, 0, gfx::Pool::Managed, quad_)) &&
            gfx::succeeded(quad_->lock(0, 0, data, 0)) && data &&
            gfx::succeeded(d_.createVertexDeclaration(elements, declaration_));
        if (data) {
            std::memcpy(data, quad, sizeof quad);
            quad_->unlock();
        }
    }
    bool ok() const { return ok_; }

    void frame(int step)
    {
        d_.beginScene();
        begin(colourAt(step).packed(1.0f));
        for (int i = 0; i < kItems; ++i) {
            const PathPose p = poseAt(i, step);
            if (p.visible)
                draw(p);
        }
        end();
        d_.endScene();
    }

private:
    void begin(uint32_t colour)
    {
        gfx::Matrix view = gfx::Matrix::identity();
        view.m[0][0] = 1.0f / 512.0f;
        view.m[1][1] = -1.0f / 384.0f;
        view.m[3][0] = -1.0f;
        view.m[3][1] = 1.0f;
        gfx::Matrix projection = gfx::Matrix::identity();
        projection.m[3][0] = -1.0f / 2048.0f;
        projection.m[3][1] = 1.0f / 1536.0f;
        d_.setTransform(gfx::TransformSlot::View, view);
        d_.setTransform(gfx::TransformSlot::Projection, projection);
        d_.setVertexShader(nullptr);
        d_.setPixelShader(nullptr);
        d_.setRenderState(RenderState::Lighting, 0);
        d_.setRenderState(RenderState::ZEnable, 0);
        d_.setRenderState(RenderState::ZWriteEnable, 0);
        d_.setRenderState(RenderState::FogEnable, 0);
        d_.setRenderState(RenderState::CullMode, uint32_t(gfx::Cull::None));
        d_.setRenderState(RenderState::AlphaBlendEnable, 1);
        d_.setRenderState(RenderState::AlphaTestEnable, 0);
        d_.setVertexDeclaration(declaration_.get());
        d_.setStreamSource(0, quad_.get(), 0, 20);
        d_.setRenderState(RenderState::SrcBlend, uint32_t(gfx::Blend::SrcAlpha));
        d_.setRenderState(RenderState::DestBlend, uint32_t(gfx::Blend::InvSrcAlpha));
        d_.setTextureStageState(0, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Modulate2x));
        d_.setTextureStageState(0, TextureStageState::ColorArg1, gfx::texarg::Texture);
        d_.setTextureStageState(0, TextureStageState::ColorArg2, gfx::texarg::TFactor);
        d_.setTextureStageState(0, TextureStageState::AlphaOp,
                                uint32_t(alpha_ ? gfx::TextureOp::Modulate : gfx::TextureOp::SelectArg2));
        d_.setTextureStageState(0, TextureStageState::AlphaArg1, gfx::texarg::Texture);
        d_.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::texarg::TFactor);
        d_.setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
        d_.setTextureStageState(0, TextureStageState::TextureTransformFlags, gfx::ttf::Count2);
        d_.setTransform(gfx::TransformSlot::Texture0, gfx::Matrix::identity());
        const auto filter = uint32_t(gfx::TextureFilter::Linear);
        const auto address = uint32_t(gfx::TextureAddress::Clamp);
        d_.setSamplerState(0, SamplerState::MagFilter, filter);
        d_.setSamplerState(0, SamplerState::MinFilter, filter);
        d_.setSamplerState(0, SamplerState::MipFilter, uint32_t(gfx::TextureFilter::None));
        d_.setSamplerState(0, SamplerState::AddressU, address);
        d_.setSamplerState(0, SamplerState::AddressV, address);
        d_.setTexture(0, texture_);
        d_.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        d_.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
        d_.setRenderState(RenderState::TextureFactor, colour);
    }
    void draw(const PathPose& p)
    {
        const float radians = p.angle * kDegrees;
        const float c = std::cos(radians), s = std::sin(radians);
        gfx::Matrix world = gfx::Matrix::identity();
        // "+ 0.0f": a -0 product goes to the device as 0, as the overlay sends it.
        world.m[0][0] = p.width * c + 0.0f;
        world.m[0][1] = p.width * s + 0.0f;
        world.m[1][0] = p.height * -s + 0.0f;
        world.m[1][1] = p.height * c + 0.0f;
        world.m[3][0] = p.x + p.width / 2;
        world.m[3][1] = p.y + p.height / 2;
        d_.setTransform(gfx::TransformSlot::World, world);
        d_.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2);
    }
    void end()
    {
        for (uint32_t stage = 0; stage < 2; ++stage) {
            d_.setTexture(stage, nullptr);
            d_.setTextureStageState(stage, TextureStageState::TextureTransformFlags, gfx::ttf::Disable);
        }
        d_.setTextureStageState(1, TextureStageState::ColorOp, uint32_t(gfx::TextureOp::Disable));
        d_.setTextureStageState(1, TextureStageState::AlphaOp, uint32_t(gfx::TextureOp::Disable));
    }

    gfx::Device& d_;
    gfx::BaseTexture* texture_ = nullptr;
    bool alpha_ = false;
    gfx::Ref<gfx::VertexBuffer> quad_;
    gfx::Ref<gfx::VertexDeclaration> declaration_;
    bool ok_ = false;
};

// The draws the transcript gained since the last call, read on by one trace.
std::vector<test::DrawState> newDraws(Rig& r, test::DrawStateTrace& trace)
{
    trace.feedAll(r.factory->transcript().lines());
    r.factory->transcript().clear();
    return trace.take();
}

// What each timed frame must repeat: its untimed twin's tallies, by frame.
struct Twins {
    std::vector<gfx::CountingFactory::Tally> overlay, lean;
};

std::string describe(const gfx::CountingFactory::Tally& t)
{
    return std::to_string(t.calls) + " calls, " + std::to_string(t.draws) + " draws, " +
           std::to_string(t.primitives) + " primitives, placed " + std::to_string(t.placed) + ", values " +
           std::to_string(t.values);
}

// One step of the path played untimed on the recording backend: the lean loop's quads, then
// the scene (the cache learns the device), the overlay, the scene again. The overlay's draws
// must hold at each draw what the lean loop's do in every place the lean loop sets, and the
// scene's draw after the overlay what it holds when the cache sends everything again.
bool checkedStep(Rig& r, LeanQuads& lean, test::DrawStateTrace& trace, int step, Twins& twins)
{
    const std::string at = "step " + std::to_string(step) + ": ";
    newDraws(r, trace);
    gfx::CountingFactory::takeTally();
    lean.frame(step);
    twins.lean.push_back(gfx::CountingFactory::takeTally());
    trace.forgetPlaces();
    const std::vector<test::DrawState> leanDraws = newDraws(r, trace);
    r.core->stateCache().invalidate();
    sceneDraw(r);
    newDraws(r, trace);
    r.moveTo(step);
    gfx::CountingFactory::takeTally();
    overlayFrame(r);
    twins.overlay.push_back(gfx::CountingFactory::takeTally());
    const std::vector<test::DrawState> overlayDraws = newDraws(r, trace);
    if (!bench::check(overlayDraws.size() == leanDraws.size(),
                      at + "the overlay drew " + std::to_string(overlayDraws.size()) + " quads, the lean loop " +
                          std::to_string(leanDraws.size())))
        return false;
    for (size_t i = 0; i < leanDraws.size(); ++i) {
        test::DrawState seen = leanDraws[i];
        for (auto& [place, value] : seen.places) {
            const auto found = overlayDraws[i].places.find(place);
            value = found == overlayDraws[i].places.end() ? "(unset)" : found->second;
        }
        seen.draw = overlayDraws[i].draw;
        if (!bench::check(seen == leanDraws[i], at + "draw " + std::to_string(i) + ": " +
                                                     seen.firstDifference(leanDraws[i]) + " (overlay / lean loop)"))
            return false;
    }
    sceneDraw(r);
    const std::vector<test::DrawState> after = newDraws(r, trace);
    r.core->stateCache().invalidate();
    sceneDraw(r);
    std::vector<test::DrawState> resent = newDraws(r, trace);
    // The batch draws on from where it was: the vertices differ, not the states.
    if (after.size() == 1 && resent.size() == 1)
        resent[0].draw = after[0].draw;
    return bench::check(after.size() == 1 && resent.size() == 1 && after[0] == resent[0],
                        at + "the scene's draw after the overlay: " +
                            (after.size() == 1 && resent.size() == 1 ? after[0].firstDifference(resent[0])
                                                                     : std::string("not drawn once")) +
                            " (as drawn / with every state sent)");
}

// The same step timed on the counting device, each side on its own, the scene between.
bool timedStep(Rig& r, LeanQuads& lean, int step, size_t twin, const Twins& twins, double& overlaySeconds,
               double& leanSeconds)
{
    gfx::CountingFactory::takeTally();
    leanSeconds += bench::secondsOf([&] { lean.frame(step); });
    const gfx::CountingFactory::Tally leanTally = gfx::CountingFactory::takeTally();
    r.core->stateCache().invalidate();
    sceneDraw(r);
    r.moveTo(step);
    gfx::CountingFactory::takeTally();
    overlaySeconds += bench::secondsOf([&] { overlayFrame(r); });
    const gfx::CountingFactory::Tally overlayTally = gfx::CountingFactory::takeTally();
    sceneDraw(r);
    const std::string at = "timed step " + std::to_string(step) + ": ";
    return bench::check(overlayTally == twins.overlay[twin], at + "the overlay made " + describe(overlayTally) +
                                                                 ", its untimed twin " + describe(twins.overlay[twin])) &&
           bench::check(leanTally == twins.lean[twin], at + "the lean loop made " + describe(leanTally) +
                                                           ", its untimed twin " + describe(twins.lean[twin]));
}

} // namespace

int main()
{
    Log quiet;
    Log::setCurrent(&quiet);
    int status = 1;
    {
        gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
        gfx::CountingFactory::hashValues(true);
        Rig r;
        LeanQuads lean(r);
        test::DrawStateTrace trace;
        bool same = bench::check(r.ok && lean.ok(), "the overlay and the lean loop start on the recording device");
        // The overlay makes its vertex declaration at its first frame, which no twin repeats.
        if (same)
            overlayFrame(r);
        std::vector<double> overlaySeconds, leanSeconds, ratios;
        gfx::CountingFactory::Tally shown;
        for (int rep = 0; rep < kRepeats && same; ++rep) {
            // Each repeat takes the next stretch of the path.
            const int first = rep * kFrames;
            Twins twins;
            gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
            for (int f = 0; f < kFrames && same; ++f)
                same = checkedStep(r, lean, trace, first + f, twins);
            if (!same)
                break;
            if (rep == 0)
                shown = twins.overlay.front();
            gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Tallied);
            double overlayTime = 0.0, leanTime = 0.0;
            for (int f = 0; f < kFrames && same; ++f)
                same = timedStep(r, lean, first + f, size_t(f), twins, overlayTime, leanTime);
            gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
            r.factory->transcript().clear();
            overlaySeconds.push_back(overlayTime / kFrames);
            leanSeconds.push_back(leanTime / kFrames);
            ratios.push_back(overlayTime / leanTime);
        }
        if (same) {
            std::printf("device calls in the first frame: overlay %llu\n", static_cast<unsigned long long>(shown.calls));
            std::printf("per frame on the counting device: overlay %s us, lean loop %s us\n",
                        bench::formatSpread(bench::spreadOf(overlaySeconds), "%.1f", 1e6).c_str(),
                        bench::formatSpread(bench::spreadOf(leanSeconds), "%.1f", 1e6).c_str());
            const bench::Spread ratio = bench::spreadOf(ratios);
            bench::printGoal("overlay", bench::formatSpread(ratio, "%.2fx") + " the lean loop",
                             "<= 1.50x the lean loop", ratio.median <= 1.5);
        }
        status = bench::exitCode();
    }
    Log::setCurrent(nullptr);
    return status;
}
