#pragma once

#include "core/math/Pose.h"
#include "core/smooth/QuadSmooth.h"
#include "model/AnimatedSkeleton.h"
#include "model/MeshParts.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One bone of a model object's skeleton, merged by name from the bone tables of its pushed
// elements.
struct AnimationBone {
    static constexpr uint32_t kPlaced = 1u << 3;
    static constexpr uint32_t kPassedFlag = 1u << 8;
    static constexpr uint32_t kDirty = 1u << 17;
    static constexpr uint32_t kMovement = 1u << 20;
    static constexpr uint32_t kTracked = 1u << 21;

    // What each frame's matrix update reads comes first: everything a bone whose inputs are
    // the same reads is in the first 116 bytes, the matrices follow.
    // Changes whenever the matrix is made anew (unique within the skeleton); the stamp the
    // matrix held when it became previous. Users compare stamps instead of matrices.
    uint64_t stamp = 0;
    uint64_t previousStamp = 0;
    // What the matrix was made from: the parent's stamp here and the local transform in
    // madeFrom. A bone whose inputs are the same keeps its matrix.
    uint64_t parentStampUsed = 0;
    int16_t parent = -1;
    int16_t offsetRecord = -1;
    uint32_t flags = 0;
    bool made = false;
    BoneTransform current{};
    BoneTransform madeFrom{};
    Pose matrix;
    Pose previous;

    int16_t trackerRecord = -1;
    int32_t references = 0;
    BoneTransform bind{};
    std::array<float, 5> channels{};
    std::string name;
    std::string parentName;
};

// The look-at state of one tracked bone, filled from the tracked-bone table and the model's
// bone map.
struct BoneTrackerRecord {
    static constexpr uint32_t kSmootherReady = 1u << 0;

    // The smoother's stages go with the record.
    ~BoneTrackerRecord() { smoother.release(); }

    uint32_t flags = 0;
    // 0 eye, 1 head, 2 spine
    int32_t kind = 0;
    float weight = 0.0f;
    float rangeFactor = 0.0f;
    float reserved = 0.0f; // stored, not used
    int32_t stages = 0;
    float stageTime = 0.0f;
    float stageStep = 0.0f;
    // Eases the tracked rotation; reset to the bone's transform on its first frame.
    QuadSmooth smoother;
};

// The six bones that can track, in their table order: a row's bone, tracker kind, weight
// scale, range factor and the smoother's values.
struct TrackedBone {
    const char* bone;
    int32_t kind;
    float weightScale;
    float rangeFactor;
    float reserved;
    int32_t stages;
    float stageTime;
    float stageStep;
};
extern const TrackedBone kTrackedBones[6];
// A tracking record of the row's values with the weight given; its smoother still empty.
BoneTrackerRecord trackerRecordOf(const TrackedBone& row, float weight);
// The table row of the exact name, or -1.
int32_t trackedBoneIndex(std::string_view bone);

// The bones one model object animates: sorted by name, with an order in which parents come
// before children, the lip-sync offset records and the tracking records of its bones.
// The model's animation controller drives it as its animated skeleton.
class AnimationSkeleton final : public AnimatedSkeleton {
public:
    static constexpr uint32_t kNeedsSync = 1u << 1;

    // The owner's names for the debug log.
    void setNames(std::string objectName, std::string modelName);
    void setDebug(bool on) { debug_ = on; }
    // Merges every bone of the table (references counted); asks for synchronising when told.
    void pushBones(const std::vector<MeshBone>& table, const std::vector<LipOffsetRecord>& offsets, bool sync);
    void popBones(const std::vector<MeshBone>& table);
    // The bone's skeleton index.
    int32_t insertBone(const std::vector<MeshBone>& table, const std::vector<LipOffsetRecord>& offsets,
                       int32_t index);
    // The bone's former index, or -1 when the skeleton has none of that name.
    int32_t removeBone(const std::vector<MeshBone>& table, int32_t index);
    // Binary search by exact name; -1 when absent.
    int32_t find(std::string_view name) const;

    // Order and bind matrices when bones came or went; clears the request.
    void synchronize();
    bool needsSync() const { return (flags & kNeedsSync) != 0; }
    // Per element bone, the skeleton bone of its name (0 when absent); false when one is
    // missing or the skeleton still needs synchronising.
    bool remapElement(const std::vector<MeshBone>& elementBones, std::vector<int32_t>& map, const char* name) const;
    // Per skeleton bone, the track of its name, else the track "object:bone", else -1.
    // Tracks are sorted by name. True when any bone found a track.
    bool remapAnimation(const std::vector<std::string>& tracks, std::vector<int32_t>& remap,
                        const char* animationName) const;

    // Animation input: the bone's local transform for the next matrix update.
    void setLocalTransform(int32_t bone, const BoneTransform& transform);
    // Lip-sync offsets, then model-space matrices in order; the old ones become previous.
    void updateMatrices();

    int32_t boneCount() const override { return int32_t(bones_.size()); }
    std::string_view boneName(int32_t bone) const override { return bones_[size_t(bone)].name; }
    bool needsSynchronising() const override { return needsSync(); }
    int32_t orderedBone(int32_t i) const override
    {
        return i >= 0 && size_t(i) < order_.size() ? order_[size_t(i)] : -1;
    }
    BoneTransform& currentTransform(int32_t bone) override
    {
        settledAt_ = kUnsettled;
        return bones_[size_t(bone)].current;
    }
    const BoneTransform& bindTransform(int32_t bone) const override { return bones_[size_t(bone)].bind; }
    float channelWeight(int32_t bone, uint32_t channel) const override
    {
        return channel < 5 ? bones_[size_t(bone)].channels[channel] : 0.0f;
    }
    bool hasParent(int32_t bone) const override { return bones_[size_t(bone)].parent >= 0; }
    bool carriesMovement(int32_t bone) const override
    {
        return (bones_[size_t(bone)].flags & AnimationBone::kMovement) != 0;
    }
    BoneInputs boneInputs(int32_t bone) override
    {
        settledAt_ = kUnsettled;
        AnimationBone& b = bones_[size_t(bone)];
        return {&b.current, &b.bind, b.channels, b.parent < 0, (b.flags & AnimationBone::kMovement) != 0};
    }
    // Lip-sync offsets when a viseme weighs, then the model-space matrix after the parent's.
    void finishBone(int32_t bone) override;
    static void applyLipSyncOffsets(AnimationBone& bone, const std::array<float, 8>& weights,
                                    const LipOffsetRecord& record);
    // scale rows x rotation, with the translation
    static Pose transformMatrix(const BoneTransform& transform);

    // Grows whenever a bone's matrix or previous stamp is made anew, or bones come, go or are
    // ordered again: while it holds, every bone's matrix, previous matrix and stamps are as they were.
    uint64_t changeCount() const { return changes_; }
    // The last matrix update changed nothing and nothing was written since: a still skeleton.
    bool settled() const { return settledAt_ == changes_; }
    // Bone records that insertions and removals moved over the skeleton's life: the work of
    // its pushes and pops.
    uint64_t boneMoves() const { return boneMoves_; }

    // What each frame's updates read comes first, together: flags, change count, order, bones.
    uint32_t flags = 0;

private:
    uint64_t changes_ = 0;
    uint64_t lastStamp_ = 0;
    // The change count at which the last matrix update changed nothing; a write through the
    // calls below forgets it.
    static constexpr uint64_t kUnsettled = ~uint64_t(0);
    uint64_t settledAt_ = kUnsettled;
    uint64_t boneMoves_ = 0;
    std::vector<int32_t> order_;
    std::vector<AnimationBone> bones_;
    std::vector<LipOffsetRecord> offsetRecords_;
    std::array<float, 8> morphWeights_{};

public:
    const std::vector<int32_t>& order() const { return order_; }
    const std::vector<AnimationBone>& bones() const { return bones_; }
    // A bone to write: the next matrix update looks at every bone again.
    AnimationBone& bone(int32_t index)
    {
        settledAt_ = kUnsettled;
        return bones_[size_t(index)];
    }
    const std::vector<LipOffsetRecord>& offsetRecords() const { return offsetRecords_; }
    const std::array<float, 8>& morphWeights() const { return morphWeights_; }
    void setMorphWeights(const std::array<float, 8>& weights)
    {
        settledAt_ = kUnsettled;
        morphWeights_ = weights;
    }
    std::vector<BoneTrackerRecord> trackerRecords;
    // Fills a tracked bone's record (bone map lookup); false leaves the bone untracked.
    // Unset: every table bone tracks with the table's weight.
    std::function<bool(BoneTrackerRecord&, int32_t row, const std::string& bone)> initTracking;

private:
    // A new bone from the table's entry; its offset and tracking records are added.
    AnimationBone makeBone(const std::vector<MeshBone>& table, const std::vector<LipOffsetRecord>& offsets,
                           int32_t index);
    void mergeBones(std::vector<AnimationBone> added);
    void buildOrder();
    void bindMatrices();
    void removeOffsetRecord(int16_t record);
    void removeTrackerRecord(int16_t record);
    template <class Record>
    void removeRecords(std::vector<Record>& records, int16_t AnimationBone::*field, const std::vector<int32_t>& gone);
    // The bone's matrix from its transform (and its parent's matrix), noting the inputs.
    void makeMatrix(AnimationBone& bone, const BoneTransform& transform);
    // True when lip-sync offsets moved the bone.
    bool finish(AnimationBone& bone);

    std::string objectName_;
    std::string modelName_;
    bool debug_ = false;
};

} // namespace qm
