/*
 * Saves and restores a whole particle object in one stream: its own fields first, then the state
 * of each layer. Reading has to follow the writing order exactly. readState initializes the object
 * from the saved name and pose, then lays the other saved values over the result, and goes on to
 * the layers only if the effect has as many as were saved. On success both methods return the
 * number of bytes they covered.
 */
#include "scene/particle/Particle.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

// Writing and reading apply this same limit to both names.
constexpr uint16_t kMaxName = 127;

void writeVector(StreamWriter& out, const Vector3& v)
{
    out.f32(v.x).f32(v.y).f32(v.z);
}

Vector3 readVector(StreamReader& in)
{
    Vector3 v;
    v.x = in.f32();
    v.y = in.f32();
    v.z = in.f32();
    return v;
}

void writePose(StreamWriter& out, const Pose& pose)
{
    for (const Vector3& row : pose.rotation.row)
        writeVector(out, row);
    writeVector(out, pose.translation);
}

Pose readPose(StreamReader& in)
{
    Pose pose;
    for (Vector3& row : pose.rotation.row)
        row = readVector(in);
    pose.translation = readVector(in);
    return pose;
}

} // namespace

int32_t Particle::writeState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(uint32_t(owner_.liveCount));
    out.shortLengthString(instanceName_, kMaxName);
    writeVector(out, rememberedPosition_);
    writePose(out, owner_.worldPose);
    writePose(out, inversePose_);
    out.shortLengthString(auxiliaryName_, kMaxName);
    writeVector(out, owner_.scale);
    writeVector(out, size_);
    out.i32(pvsIndex()).u32(flags_).u32(uint32_t(layers_.size()));
    // A failed stream ends the save here, before any layer writes to it.
    if (!out.ok())
        return out.result();
    for (const auto& layer : layers_)
        if (const int32_t r = layer->save(stream); r < 0)
            return r;
    return stream.tell() - start;
}

int32_t Particle::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const int32_t liveCount = in.i32();
    std::string name = in.shortLengthString(kMaxName);
    const Vector3 remembered = readVector(in);
    const Pose world = readPose(in);
    const Pose inverse = readPose(in);
    // A negative live count is no count of particles.
    if (in.failed() || liveCount < 0)
        return -1;
    // Up to here only locals were filled, so a refusal above leaves the object as it was.
    instanceName_ = name;
    if (!initialize(world, true)) {
        Log::error("Can't initialize particle [%s] (%s)", instanceName_.c_str(), this->name());
        return -1;
    }
    // Set after initialize, so the saved values stand whatever it put there.
    rememberedPosition_ = remembered;
    inversePose_ = inverse;
    auxiliaryName_ = in.shortLengthString(kMaxName);
    const Vector3 scale = readVector(in);
    const Vector3 size = readVector(in);
    const int32_t area = in.i32();
    const uint32_t flags = in.u32();
    const uint32_t layerCount = in.u32();
    if (in.failed())
        return -1;
    // The layers must be those of the effect: a record of another effect is refused.
    const KzParticleData* data = effect();
    if (!data || layerCount != data->layers.size())
        return Log::error("Can't load particle [%s]: particle layers is changed", instanceName_.c_str()) ? 0 : -1;
    layers_.clear();
    // Counting restarts with the fresh layers; once all are loaded, the saved total replaces the
    // outcome.
    owner_.liveCount = 0;
    for (uint32_t i = 0; i < layerCount; ++i) {
        layers_.push_back(std::make_unique<ParticleLayer>(*this, int32_t(i)));
        if (layers_.back()->load(stream) < 0)
            return -1;
    }
    owner_.liveCount = liveCount;
    owner_.scale = scale;
    size_ = size;
    setPvsIndex(area);
    // Four flags are forced on whatever was saved, and kPushed is dropped even if it was set.
    flags_ = (flags | kPoseChanged | kAreaUpdate | kRefresh | kPlaced) & ~kPushed;
    // paused repeats the kPaused flag for the simulations, so it has to be renewed whenever the
    // flags are replaced.
    owner_.paused = (flags_ & kPaused) != 0;
    // Bounds come last, when scale, size and every layer are in place.
    for (auto& layer : layers_)
        layer->updateBounds();
    return stream.tell() - start;
}

} // namespace qm
