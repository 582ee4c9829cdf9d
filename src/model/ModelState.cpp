/*
 * Saves a model to a stream and restores it, as one record whose fields carry no names: writeState
 * and readState must handle the same parts in the same order. Both mix a StreamWriter or
 * StreamReader with parts that use the stream directly. Reading also rebuilds what is not stored,
 * such as the inverse pose, the resource and the elements, before the saved parts that depend on
 * it. Success returns the number of bytes passed over; failure returns a negative value.
 */
#include "model/Model.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/KzModelDefault.h"
#include "model/ModelElement.h"
#include "model/ModelHost.h"
#include "model/MorphDataManager.h"
#include "model/MorphInstance.h"

namespace qm {

namespace {

constexpr uint16_t kMaxName = 127;
// Of flag bits 8 to 15 only these keep their saved values.
constexpr uint32_t kLoadKeptBits = Model::kTextureSetDirty | Model::kPhysicsPose | Model::kPhysicsDriven;
constexpr uint32_t kLoadBits = 0xFF00u;

// Returns 0 or -1. The handles go into a local vector first, so a failed read leaves the caller's
// list as it was.
int32_t readHandles(StreamReader& in, std::vector<uint32_t>& out)
{
    const uint32_t count = in.count(4);
    std::vector<uint32_t> handles(count);
    for (uint32_t& h : handles)
        h = in.u32();
    if (in.failed())
        return -1;
    out = std::move(handles);
    return 0;
}

} // namespace

int32_t Model::writeState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.shortLengthString(name_, kMaxName);
    writePose(out, pose_);
    writeVector(out, scale_);
    out.f32(lookDistance).f32(walkDistance).u32(physicsModel_);
    out.shortLengthString(referenceBone_, kMaxName);
    out.i32(pvsIndex()).u32(flags_);
    // Writer errors are checked before each part that writes to the stream itself, so nothing is
    // appended after a failed field.
    if (!out.ok())
        return out.result();
    if (const int32_t r = property_.write(stream); r < 0)
        return r;
    out.u32(uint32_t(elements_.size()));
    for (const std::unique_ptr<ModelElement>& e : elements_)
        e->writeState(out);
    out.u32(uint32_t(controllerType_));
    if (!out.ok())
        return out.result();
    if (controller_)
        if (const int32_t r = controller_->write(stream); r < 0)
            return r;
    out.u32(uint32_t(lights_.size()));
    for (uint32_t h : lights_)
        out.u32(h);
    out.u32(uint32_t(particles_.size()));
    for (uint32_t h : particles_)
        out.u32(h);
    if (!out.ok())
        return out.result();
    if (const int32_t r = actions_.write(stream); r < 0)
        return r;
    if (const int32_t r = writeAnimation(stream); r < 0)
        return r;
    // The morph's start is stored relative to clock_, the game time that updateMorph last saw, so
    // that it can resume under a different clock value.
    if (const int32_t r = MorphInstance::write(stream, morph_.get(), clock_); r < 0)
        return r;
    out.shortLengthString(lightsetName_, kMaxName);
    return out.ok() ? stream.tell() - start : out.result();
}

// Fills elements that already exist and creates none, so createElements has to run first. The
// saved count must equal theirs when the model has mesh data, and must be 0 when it has none.
int32_t Model::readElements(StreamReader& in)
{
    const uint32_t count = in.count(8);
    if (in.failed())
        return -1;
    const KzModelDefault* data = meshData();
    const size_t expected = elements_.size();
    if (data && count != expected) {
        Log::error("Elements count in model [%s] is Invalid. Expected %i, but found %i", name_.c_str(),
                   int32_t(expected), int32_t(count));
        return -1;
    }
    if (!data && count != 0)
        return -1;
    for (std::unique_ptr<ModelElement>& e : elements_) {
        e->readState(in);
        // A level outside 0 to 2 rejects the whole save, before anything can use it.
        if (e->currentLevel < 0 || e->currentLevel > 2) {
            Log::error("Object element lod index is invalid");
            return -1;
        }
    }
    return in.ok() ? 0 : -1;
}

// The animation controller's record; a host without animation (tools) keeps none.
int32_t Model::writeAnimation(DataStream& stream) const
{
    return animation_ ? animation_->save(stream) : 0;
}

// Without a controller nothing is consumed, so whatever a controller saved would be misread as the
// morph record that follows.
int32_t Model::readAnimation(DataStream& stream)
{
    return animation_ ? animation_->load(stream) : 0;
}

int32_t Model::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    name_.clear();
    referenceBone_.clear();
    lightsetName_.clear();
    name_ = in.shortLengthString(kMaxName);
    const Pose pose = readPose(in);
    scale_ = readVector(in);
    lookDistance = in.f32();
    walkDistance = in.f32();
    physicsModel_ = in.u32();
    referenceBone_ = in.shortLengthString(kMaxName);
    const int32_t pvs = in.i32();
    const uint32_t saved = in.u32();
    if (in.failed())
        return -1;
    // The pose is applied only once the fixed fields have been read without error. Its inverse is
    // not in the record and must be computed here.
    pose_ = pose;
    invertRigidPose(pose_, inversePose_);
    setPvsIndex(pvs);
    // Bits 0 to 7 and 16 to 31 come back as saved, and bits 8 to 15 only where kLoadKeptBits has
    // them. The four bits added at the end are set whatever the save says, so that state derived
    // from the pose, lights and visibility counts as out of date.
    flags_ = (saved & ~kLoadBits) | (saved & kLoadKeptBits) | kLightSetDirty | kVisibilityDirty | kLightsDirty |
             kPoseChanged;
    if (const int32_t r = property_.read(stream); r < 0)
        return r;
    loadResource();
    createElements();
    if (readElements(in) < 0)
        return -1;
    // The type comes before the controller's own record because the controller must exist before
    // it can read that record.
    if (!createController(in.u32()) || in.failed())
        return -1;
    if (controller_)
        if (const int32_t r = controller_->read(stream); r < 0)
            return r;
    if (readHandles(in, lights_) < 0 || readHandles(in, particles_) < 0)
        return -1;
    if (const int32_t r = actions_.read(stream); r < 0)
        return r;
    if (const int32_t r = readAnimation(stream); r < 0)
        return r;
    // MorphInstance::read would also drop the old morph, but only releaseMorph clears the weights
    // it left on the skeleton.
    if (morph_)
        releaseMorph();
    if (MorphDataManager* morphs = host_.morphs()) {
        // Even without a morph manager the tag must be consumed, or the light set name after it
        // would be read from the wrong place.
        if (MorphInstance::read(stream, *morphs, *this, morph_) < 0)
            return -1;
    } else if (const uint32_t morph = in.u32(); in.failed() || morph != MorphInstance::kNoMorph) {
        // Without a lip-sync database no saved morph can be restored.
        if (!in.failed())
            Log::error(morph == MorphInstance::kMorphFollows ? "Morph [%s] can't be restored" : "Morph save is invalid",
                       name_.c_str());
        return -1;
    }
    lightsetName_ = in.shortLengthString(kMaxName);
    // The old pointer belongs to the light set in use before the load; kLightSetDirty was set
    // above for the same reason.
    lightSet_ = nullptr;
    skeleton_.setNames(name_, resource_.name());
    readFromSave_ = in.ok();
    return in.ok() ? stream.tell() - start : -1;
}

} // namespace qm
