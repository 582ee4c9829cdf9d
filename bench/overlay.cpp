// 300 plain image items drawn a frame through the overlay, and the same 300 textured quads
// drawn straight through the graphics layer by a lean loop that sets the states they share
// once and then, per quad, its world transform and draw.
// Check: on the recording backend both sides issue the same draws with the same world
// transforms, every draw accepted; so does a direct loop that sets every state per quad, as
// the overlay does. Then both sides are timed on a device that passes none of a frame's calls
// on and only counts them (the backend's cost left out of both), and every timed frame of
// each side must issue as many calls as its checked frame, and 300 draws at the same world
// positions, so a side that skips states is seen as well as one that skips quads.
// Goal: the overlay at most 1.5 times the lean loop. The per-quad loop is timed beside them.
#include "ImageMaker.h"
#include "core/config/IniFile.h"
#include "core/log/Log.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/VertexBuffer.h"
#include "platform/gfx/VertexDeclaration.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "platform/os/NativePath.h"
#include "render/RenderCore.h"
#include "render/RenderDevice.h"
#include "render/texture/DXTextureHandler.h"
#include "render/texture/SplashImage.h"
#include "ui/GuiSystem.h"

#include "BenchReport.h"
#include "CountingDevice.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace qm;

constexpr int kItems = 300;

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
            item->setRect(float(i % 20) * 50.0f, float(i / 20) * 50.0f, 48.0f, 48.0f);
        }
    }
    ~Rig()
    {
        core->shutdown();
        core.reset();
        std::filesystem::remove_all(folder);
    }

    std::filesystem::path folder;
    gfx::RecordingFactory* factory = nullptr;
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<RenderCore> core;
    GuiSystem* gui = nullptr;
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

// The same quads drawn with the graphics layer alone: one unit quad, the same fixed
// transforms and the states, texture and colour a plain item takes; `lean` sets those once
// for all quads, otherwise each quad sets them again. Each quad sets its world matrix.
class DirectQuads {
public:
    DirectQuads(Rig& r, bool lean) : d_(*r.device->device()), lean_(lean)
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

    void frame()
    {
        d_.beginScene();
        begin();
        for (int i = 0; i < kItems; ++i)
            draw(float(i % 20) * 50.0f + 24.0f, float(i / 20) * 50.0f + 24.0f);
        end();
        d_.endScene();
    }

private:
    void begin()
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
        if (lean_)
            itemStates();
    }
    void draw(float x, float y)
    {
        if (!lean_)
            itemStates();
        gfx::Matrix world = gfx::Matrix::identity();
        world.m[0][0] = 48.0f;
        world.m[1][1] = 48.0f;
        world.m[3][0] = x;
        world.m[3][1] = y;
        d_.setTransform(gfx::TransformSlot::World, world);
        d_.drawPrimitive(gfx::PrimitiveType::TriangleList, 0, 2);
    }
    void itemStates()
    {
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
        d_.setRenderState(RenderState::TextureFactor, 0xFF7F7F7Fu);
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
    bool lean_;
    gfx::BaseTexture* texture_ = nullptr;
    bool alpha_ = false;
    gfx::Ref<gfx::VertexBuffer> quad_;
    gfx::Ref<gfx::VertexDeclaration> declaration_;
    bool ok_ = false;
};

// The draws of one frame as the backend recorded them: world transforms and draw calls.
std::vector<std::string> drawsOf(gfx::Transcript& transcript)
{
    std::vector<std::string> out;
    for (const std::string& line : transcript.lines())
        if (line.rfind("drawPrimitive", 0) == 0 || (line.rfind("setTransform", 0) == 0 && line.find("World") != std::string::npos))
            out.push_back(line);
    transcript.clear();
    return out;
}

// The overlay's frame and a direct loop's give the same draws, each accepted by the backend.
bool sameDraws(Rig& r, DirectQuads& direct, const char* name)
{
    gfx::Transcript& transcript = r.factory->transcript();
    transcript.clear();
    overlayFrame(r);
    const std::vector<std::string> overlay = drawsOf(transcript);
    direct.frame();
    const std::vector<std::string> bare = drawsOf(transcript);
    size_t draws = 0, directDraws = 0;
    for (const std::string& line : overlay)
        draws += line.rfind("drawPrimitive", 0) == 0 && line.find("-> OK") != std::string::npos;
    for (const std::string& line : bare)
        directDraws += line.rfind("drawPrimitive", 0) == 0 && line.find("-> OK") != std::string::npos;
    if (!bench::check(draws == size_t(kItems) && directDraws == size_t(kItems),
                      std::string("the overlay and the ") + name + " draw 300 quads (they drew " +
                          std::to_string(draws) + " and " + std::to_string(directDraws) + ")"))
        return false;
    for (size_t i = 0; i < overlay.size() || i < bare.size(); ++i) {
        const std::string a = i < overlay.size() ? overlay[i] : "(none)";
        const std::string b = i < bare.size() ? bare[i] : "(none)";
        if (!bench::check(a == b, "draw " + std::to_string(i) + ": overlay " + a + ", " + name + " " + b))
            return false;
    }
    return true;
}

// `frames` frames of one side, each frame's tally kept; outside the caller's timing they are
// compared with the checked frame's.
struct Side {
    template <typename Frame>
    void run(int frames, Frame&& frame)
    {
        for (int f = 0; f < frames; ++f) {
            frame();
            tallies.push_back(gfx::CountingFactory::takeTally());
        }
    }
    // Every frame run made the checked frame's calls and draws; clears the tallies.
    bool same(const char* name)
    {
        size_t differing = 0;
        for (const gfx::CountingFactory::Tally& t : tallies)
            differing += !(t == checked);
        const size_t frames = tallies.size();
        tallies.clear();
        return bench::check(differing == 0, std::string(name) + ": " + std::to_string(differing) + " of " +
                                                std::to_string(frames) +
                                                " timed frames differ from the checked frame in their calls or "
                                                "draws");
    }

    gfx::CountingFactory::Tally checked;
    std::vector<gfx::CountingFactory::Tally> tallies;
};

} // namespace

int main()
{
    Log quiet;
    Log::setCurrent(&quiet);
    int status = 1;
    {
        gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
        Rig r;
        DirectQuads lean(r, true), perQuad(r, false);
        if (bench::check(r.ok && lean.ok() && perQuad.ok(), "the overlay and the direct quads start on the recording device") &&
            sameDraws(r, lean, "lean loop") && sameDraws(r, perQuad, "per-quad loop")) {
            // The checked frames' tallies, on the recording backend.
            Side overlay, leanSide, perQuadSide;
            gfx::CountingFactory::takeTally();
            overlayFrame(r);
            overlay.checked = gfx::CountingFactory::takeTally();
            lean.frame();
            leanSide.checked = gfx::CountingFactory::takeTally();
            perQuad.frame();
            perQuadSide.checked = gfx::CountingFactory::takeTally();
            r.factory->transcript().clear();
            std::printf("device calls a frame: overlay %llu, lean loop %llu, per-quad loop %llu\n",
                        static_cast<unsigned long long>(overlay.checked.calls),
                        static_cast<unsigned long long>(leanSide.checked.calls),
                        static_cast<unsigned long long>(perQuadSide.checked.calls));
            gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Tallied);
            constexpr int kFrames = 20;
            constexpr int kRepeats = 15;
            std::vector<double> overlaySeconds, leanSeconds, perQuadSeconds, ratios;
            bool same = true;
            for (int rep = 0; rep < kRepeats && same; ++rep) {
                overlaySeconds.push_back(bench::secondsOf([&] { overlay.run(kFrames, [&] { overlayFrame(r); }); }) / kFrames);
                leanSeconds.push_back(bench::secondsOf([&] { leanSide.run(kFrames, [&] { lean.frame(); }); }) / kFrames);
                perQuadSeconds.push_back(
                    bench::secondsOf([&] { perQuadSide.run(kFrames, [&] { perQuad.frame(); }); }) / kFrames);
                ratios.push_back(overlaySeconds.back() / leanSeconds.back());
                same = overlay.same("the overlay") && leanSide.same("the lean loop") &&
                    perQuadSide.same("the per-quad loop");
            }
            gfx::CountingFactory::setMode(gfx::CountingFactory::Mode::Passed);
            if (same) {
                std::printf("per frame on the counting device: overlay %s us, lean loop %s us, per-quad loop %s us\n",
                            bench::formatSpread(bench::spreadOf(overlaySeconds), "%.1f", 1e6).c_str(),
                            bench::formatSpread(bench::spreadOf(leanSeconds), "%.1f", 1e6).c_str(),
                            bench::formatSpread(bench::spreadOf(perQuadSeconds), "%.1f", 1e6).c_str());
                const bench::Spread ratio = bench::spreadOf(ratios);
                bench::printGoal("overlay", bench::formatSpread(ratio, "%.2fx") + " the lean loop",
                                 "<= 1.50x the lean loop", ratio.median <= 1.5);
            }
        }
        status = bench::exitCode();
    }
    Log::setCurrent(nullptr);
    return status;
}
