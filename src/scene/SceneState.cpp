// The scene block of save games: the scene's own fields in a fixed order; members save
// themselves and appear here by handle.
#include "scene/Scene.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "scene/parts/SceneActionsPart.h"
#include "scene/parts/SceneCameraPart.h"
#include "scene/parts/ScenePartFactory.h"
#include "scene/parts/SceneTrailPart.h"
#include "scene/parts/SceneTriggersPart.h"
#include "scene/sky/Sky.h"
#include "scene/waypoint/KzPose.h"

#include <functional>
#include <initializer_list>

namespace qm {

namespace {

using Field = std::function<int32_t()>;

// The fields in order; the sum of their bytes, or the first negative result.
int32_t runFields(std::initializer_list<Field> fields)
{
    // Stops at the first negative result: fields giving 4, 10 and -1 return -1, and those after
    // them do not run. A list that runs to its end returns the plain sum.
    int32_t total = 0;
    for (const Field& field : fields) {
        const int32_t result = field();
        if (result < 0)
            return result;
        total += result;
    }
    return total;
}

// Gives one field its own writer and returns that writer's result, so plain values fit into the
// same list as members that write themselves.
template <typename Write>
int32_t written(DataStream& stream, Write write)
{
    StreamWriter writer(stream);
    write(writer);
    return writer.result();
}

// Takes the byte count from the stream position: a read that moves it from 100 to 104 returns 4. A
// reader that is not ok gives -1, which ends runFields.
template <typename Read>
int32_t readBytes(DataStream& stream, Read read)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    read(reader);
    return reader.ok() ? stream.tell() - start : -1;
}

// An aim object's type part: the point kind has none, counted as 1.
int32_t aimPart(const KzPose* aim)
{
    // The 1 goes into the total although no byte passes through the stream. Writing and reading
    // count it alike, but the total is therefore not a stream distance when aim objects exist.
    return aim ? 1 : 0;
}

// Passed to both the write and the read of the zone name; the two have to agree.
constexpr uint16_t kZoneLimit = 127;

} // namespace

// The entries must stay in step with readState, so a field added here needs its twin at the same
// place there. The trail, sky and actions parts write nothing when absent and leave no marker, so
// the reading scene has to have the same parts as the one that was saved. Triggers differ: without
// the part a zero count is written.
int32_t Scene::writeState(DataStream& stream)
{
    return runFields({
        [&] { return written(stream, [&](StreamWriter& w) { w.u32(flags_); }); },
        [&] { return lightSets_.writeState(stream); },
        [&] {
            return written(stream, [&](StreamWriter& w) {
                // The camera count closes this group, because the cameras follow directly and
                // readState must know how many to create.
                w.u32(physicsSceneHandle_).u32(physicsModelHandle_);
                writePose(w, pose_);
                w.i32(activeCamera_).u32(mainCharacter_).u32(uint32_t(cameras_.size()));
            });
        },
        [&] {
            int32_t total = 0;
            for (const auto& camera : cameras_) {
                const int32_t result = camera->write(stream);
                if (result < 0)
                    return result;
                total += result;
            }
            return total;
        },
        [&] { return shadows_.writeState(stream); },
        [&] { return timers_.write(stream); },
        [&] { return triggers_ ? triggers_->write(stream) : written(stream, [](StreamWriter& w) { w.u32(0); }); },
        [&] { return visibility_.writeState(stream); },
        [&] { return trail_ ? trail_->write(stream) : 0; },
        [&] { return sky_ ? sky_->write(stream) : 0; },
        [&] { return aimPart(aimPoint_.get()); },
        [&] { return aimPart(aimDirection_.get()); },
        [&] { return actions_ ? actions_->writeState(stream) : 0; },
        [&] { return written(stream, [&](StreamWriter& w) { w.shortLengthString(ambientZone_, kZoneLimit); }); },
        [&] { return grids_.write(stream); },
        [&] { return models_.write(stream); },
        [&] { return sprites_.write(stream); },
        [&] { return lights_.write(stream); },
        [&] { return particles_.write(stream); },
        [&] { return sounds_[0].write(stream); },
        [&] { return sounds_[1].write(stream); },
        [&] { return sounds_[2].write(stream); },
        [&] { return sounds_[3].write(stream); },
        [&] { return written(stream, [&](StreamWriter& w) { w.u32(mainDialog_); }); },
        [&] { return dialogs_.write(stream); },
    });
}

// Reads straight into the members, in the order of writeState. A failure partway leaves the fields
// read so far changed, so a scene whose read failed holds a mix of old and new state.
int32_t Scene::readState(DataStream& stream)
{
    uint32_t cameraCount = 0;
    const int32_t result = runFields({
        [&] { return readBytes(stream, [&](StreamReader& r) { flags_ = r.u32(); }); },
        [&] { return lightSets_.readState(stream); },
        [&] {
            return readBytes(stream, [&](StreamReader& r) {
                physicsSceneHandle_ = r.u32();
                physicsModelHandle_ = r.u32();
                pose_ = readPose(r);
                activeCamera_ = r.i32();
                mainCharacter_ = r.u32();
                // Goes to a variable outside the entries, since the next entry uses it as its loop
                // limit.
                cameraCount = r.count(2);
            });
        },
        [&] {
            // The present cameras are dropped and new ones made by the part factory. Without a
            // context or factory a count above zero gives -1, while a count of zero still
            // succeeds.
            cameras_.clear();
            int32_t total = 0;
            for (uint32_t i = 0; i < cameraCount; ++i) {
                std::unique_ptr<SceneCameraPart> camera =
                    context_ && context_->parts ? context_->parts->createCamera(*this, "") : nullptr;
                const int32_t read = camera ? camera->read(stream) : -1;
                if (read < 0)
                    return read;
                // Reached only after a successful read, so a camera that failed is destroyed with
                // its unique_ptr and does not join the list.
                cameras_.push_back(std::move(camera));
                total += read;
            }
            return total;
        },
        [&] { return shadows_.readState(stream); },
        [&] { return timers_.read(stream); },
        [&] {
            // Without a triggers part the stored block is stepped over to keep the following
            // fields aligned: a count of 3 skips 12 bytes, and the zero that writeState stores for
            // a missing part skips none.
            return triggers_ ? triggers_->read(stream) : readBytes(stream, [](StreamReader& r) { r.skip(int32_t(r.count(4) * 4)); });
        },
        [&] { return visibility_.readState(stream); },
        [&] {
            // The cameras were read before the scene's visibility, so the two can be compared only
            // now. The comma operator logs first and then yields -1, which stops the remaining
            // fields.
            for (const auto& camera : cameras_)
                if (camera && !camera->visibilityMatchesScene())
                    return Log::error("Invalid camera visibility: records do not match the scene"), -1;
            return 0;
        },
        [&] { return trail_ ? trail_->read(stream) : 0; },
        [&] { return sky_ ? sky_->read(stream) : 0; },
        [&] { return aimPart(aimPoint_.get()); },
        [&] { return aimPart(aimDirection_.get()); },
        [&] { return actions_ ? actions_->readState(stream) : 0; },
        [&] {
            ambientZone_.clear();
            return readBytes(stream, [&](StreamReader& r) { ambientZone_ = r.shortLengthString(kZoneLimit); });
        },
        [&] { return grids_.read(stream); },
        [&] { return models_.read(stream); },
        [&] { return sprites_.read(stream); },
        [&] { return lights_.read(stream); },
        [&] { return particles_.read(stream); },
        [&] { return sounds_[0].read(stream); },
        [&] { return sounds_[1].read(stream); },
        [&] { return sounds_[2].read(stream); },
        [&] { return sounds_[3].read(stream); },
        [&] { return readBytes(stream, [&](StreamReader& r) { mainDialog_ = r.u32(); }); },
        [&] { return dialogs_.read(stream); },
    });
    // Leaves before the flags are adjusted, so after a failure flags_ holds whatever was read.
    if (result < 0)
        return result;
    // The saved kPushed bit tells of the scene at the time of saving, so it is dropped. kUpdateAll
    // makes the next completed sub-step ask for the bits of all schedule entries at once instead
    // of waiting for each object's turn.
    flags_ = (flags_ & ~kPushed) | kReloadGrid | kUpdateAll;
    return result;
}

} // namespace qm
