// The saved state of a physics scene. The SDK scene itself comes back with the physics
// snapshot; here are its timing, defaults, members and surfaces.
#include "core/math/MathStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "physics/SurfaceDataManager.h"

namespace qm {

namespace {

void writeIds(StreamWriter& out, const std::vector<uint32_t>& ids)
{
    out.u32(uint32_t(ids.size()));
    for (uint32_t id : ids)
        out.u32(id);
}

void readIds(StreamReader& in, std::vector<uint32_t>& ids)
{
    ids.assign(in.count(4), 0);
    for (uint32_t& id : ids)
        id = in.u32();
}

// The fewest bytes of one stored surface: two lengths.
constexpr uint64_t kMinSurfaceSize = 4;

} // namespace

int32_t PhysicsScene::writeState(DataStream& stream)
{
    StreamWriter out(stream);
    out.u32(flags_);
    writeF64(out, accumulator_);
    out.f32(slopeLimit_).f32(skinWidth_).f32(stepOffset_).u32(gameScene_);
    writeIds(out, models_);
    writeIds(out, triggers_);
    writeSurfaces(out);
    return out.result();
}

int32_t PhysicsScene::writeSurfaces(StreamWriter& out) const
{
    out.u32(uint32_t(surfaces_.size()));
    for (const PhysicsSurface& surface : surfaces_) {
        writeName16(out, surface.name);
        out.u16(surface.materialIndex);
    }
    return out.result();
}

int32_t PhysicsScene::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    flags_ = in.u32() & ~(PUSHED | SIMULATING);
    accumulator_ = readF64(in);
    slopeLimit_ = in.f32();
    skinWidth_ = in.f32();
    stepOffset_ = in.f32();
    gameScene_ = in.u32();
    readIds(in, models_);
    readIds(in, triggers_);
    readSurfaces(in);
    return in.ok() ? stream.tell() - start : -1;
}

void PhysicsScene::readSurfaces(StreamReader& in)
{
    // The SDK materials come back with the snapshot: the list is emptied, not released.
    surfaces_.clear();
    const uint32_t count = in.count(kMinSurfaceSize);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        const uint16_t length = in.u16();
        std::string name(length, '\0');
        if (!in.fits(length, 1)) {
            in.fail();
            break;
        }
        in.bytes(name.data(), length);
        PhysicsSurface surface;
        surface.name = recordName(name);
        surface.materialIndex = in.u16();
        if (in.ok() && system_ && !surface.name.empty())
            surface.record = system_->surfaces().get(surface.name.c_str());
        surfaces_.push_back(std::move(surface));
    }
}

} // namespace qm
