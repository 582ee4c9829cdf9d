#pragma once

#include "animation/AnimationEvent.h"
#include "animation/AnimationSequenceItem.h"
#include "animation/AnimationTrack.h"
#include "model/ModelParts.h"
#include "resources/manager/ResourceEntry.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;
class FilePackageDBData;

// One skeletal animation (".ani4" with its ".events" text): per-bone key tracks over a
// pool of values, sampled at 25 frames per second.
class KzAnimData {
public:
    static constexpr double kFrameTime = 0.04;
    static constexpr uint32_t LOOP = 1u << 0;
    static constexpr uint32_t kKnownFlags = 15;
    // What read gives for a stream whose counts and indices do not fit together.
    static constexpr int32_t kMalformed = -2;

    uint32_t frameCount = 0;
    uint32_t flags = 0;
    std::vector<AnimationTrack> tracks; // sorted by bone name, byte-wise
    std::vector<float> values;
    std::vector<AnimationSequenceItem> items; // kept; playback does not use them
    std::vector<AnimationEvent> events; // the file's, then the ".events" text's
    std::vector<ParticleLink> particleLinks;
    std::vector<ParticleLink> secondLinks; // kept; playback does not use them

    // The resource step: the ".ani4" stream, then the ".events" text from the packages.
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzAnimData>& entry);
    // A new animation from its stream (and the database's ".events" text when given);
    // the read's byte count or a negative result, which keeps nothing.
    static int32_t create(const char* name, DataStream& stream, FilePackageDBData* database,
                          std::unique_ptr<KzAnimData>& out);

    // The ".ani4" layout; the byte count, -1 for a short stream or bad flags, kMalformed.
    int32_t read(DataStream& stream);
    int32_t write(DataStream& stream) const;
    // No such file is success; a file that cannot be loaded is failure.
    bool readEvents(FilePackageDBData& database, const char* name);
    void release();

    bool loops() const { return (flags & LOOP) != 0; }
    // The index of the track of a bone, -1 when there is none.
    int32_t findTrack(std::string_view boneName) const;
    BoneTransform sample(size_t track, int32_t frame) const { return tracks[track].sample(values, frame); }

private:
    bool readArrays(StreamReader& in);
    bool wellFormed() const;
};

} // namespace qm
