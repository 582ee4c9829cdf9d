/*
 * Keeps one model object's bones sorted by name, counts the table entries that use them, and turns
 * their local transforms into model-space matrices. Pushes and pops change the bone list with its
 * lip-sync and tracking records, and raise kNeedsSync when the set of bones changes. synchronize
 * then resolves parents, orders bones parents first and builds the bind matrices. On updates,
 * updateMatrices walks that order and calls finish, which applies lip-sync offsets, saves the
 * previous matrix and remakes the current one if its inputs changed. Stamps, changes_ and
 * settledAt_ let unchanged work be skipped.
 */
#include "model/AnimationSkeleton.h"

#include "core/log/Log.h"
#include "core/math/Quaternion.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

namespace qm {

namespace {

// Bones the lip-sync and face channels move, compared lower-cased.
constexpr const char* kFaceBones[] = {"lipsl", "lipsr", "lipsu", "lipsd", "jaw", "cheekl", "cheekr",
                                      "eyelblink", "eyerblink", "eyelbrow", "eyerbrow", "eyel", "eyer"};

std::string lowerCase(std::string_view text)
{
    std::string out(text);
    // tolower is undefined for negative values other than EOF, so a byte above 127 must pass
    // through unsigned char first.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool isFaceBone(std::string_view name)
{
    const std::string lower = lowerCase(name);
    return std::any_of(std::begin(kFaceBones), std::end(kFaceBones), [&](const char* n) { return lower == n; });
}

} // namespace

// Rows are addressed by position: trackedBoneIndex returns it and initTracking receives it, so
// reordering rows changes what the callback is told.
const TrackedBone kTrackedBones[6] = {
    {"bip01 spine", 2, 0.1f, 0.4f, 10.0f, 6, 1.5f, 0.7f},
    {"bip01 spine1", 2, 0.2f, 0.4f, 15.0f, 6, 1.5f, 0.7f},
    {"bip01 spine2", 2, 0.3f, 0.4f, 20.0f, 6, 1.5f, 0.7f},
    {"bip01 head", 1, 1.0f, 0.7f, 60.0f, 3, 0.4f, 0.2f},
    {"eyel", 0, 1.0f, 1.0f, 40.0f, 2, 0.2f, 0.1f},
    {"eyer", 0, 1.0f, 1.0f, 40.0f, 2, 0.2f, 0.1f},
};

// Case counts here, unlike in isFaceBone: "EyeL" is a face bone but gets -1, while "eyel" gets row
// 4.
int32_t trackedBoneIndex(std::string_view name)
{
    for (int32_t i = 0; i < int32_t(std::size(kTrackedBones)); ++i)
        if (name == kTrackedBones[i].bone)
            return i;
    return -1;
}

void AnimationSkeleton::setNames(std::string objectName, std::string modelName)
{
    objectName_ = std::move(objectName);
    modelName_ = std::move(modelName);
}

Pose AnimationSkeleton::transformMatrix(const BoneTransform& t)
{
    Pose out;
    // Normalising a copy leaves the stored rotation as it was written; finish compares those
    // bytes.
    Quaternion q = t.rotation;
    normalizeQuaternion(q);
    quaternionToMatrix3(q, out.rotation);
    const float scale[3] = {t.scale.x, t.scale.y, t.scale.z};
    for (int r = 0; r < 3; ++r)
        out.rotation.row[r] = out.rotation.row[r] * scale[r];
    out.translation = t.translation;
    return out;
}

// Needs bones_ sorted by name in byte order, which mergeBones and insertBone keep. The index holds
// only until bones come or go.
int32_t AnimationSkeleton::find(std::string_view name) const
{
    const auto it = std::lower_bound(bones_.begin(), bones_.end(), name,
                                     [](const AnimationBone& b, std::string_view n) { return b.name < n; });
    return it != bones_.end() && it->name == name ? int32_t(it - bones_.begin()) : -1;
}

// As insertBone for each table bone in turn, in one pass over the skeleton: new bones are made
// in table order (their records and stamps in that order), then merged in by name at once.
void AnimationSkeleton::pushBones(const std::vector<MeshBone>& table, const std::vector<LipOffsetRecord>& offsets,
                                  bool sync)
{
    if (debug_)
        Log::info("Push skeleton in object [%s] (model [%s])", objectName_.c_str(), modelName_.c_str());
    // Grows even when only reference counts change, so pushing a non-empty table ends a settled
    // state.
    changes_ += table.size();
    std::vector<AnimationBone> added;
    std::unordered_map<std::string_view, size_t> addedByName;
    for (int32_t i = 0; i < int32_t(table.size()); ++i) {
        const std::string& name = table[size_t(i)].name;
        if (const int32_t at = find(name); at >= 0) {
            ++bones_[size_t(at)].references;
        } else if (const auto same = addedByName.find(name); same != addedByName.end()) {
            ++added[same->second].references;
        } else {
            // The keys are views into the table's own strings. Views into added would dangle when
            // that vector grows and moves its bones.
            addedByName.emplace(name, added.size());
            // makeBone appends to the record arrays at once. The bone refers to its records by
            // index, so the later merge can move the bone without touching them.
            added.push_back(makeBone(table, offsets, i));
            added.back().references = 1;
        }
    }
    if (!added.empty()) {
        mergeBones(std::move(added));
        flags |= kNeedsSync;
    }
    if (sync)
        flags |= kNeedsSync;
}

// Merges bones of names the skeleton lacks, from the back: each bone of the skeleton moves at
// most once.
void AnimationSkeleton::mergeBones(std::vector<AnimationBone> added)
{
    const auto byName = [](const AnimationBone& a, const AnimationBone& b) { return a.name < b.name; };
    std::sort(added.begin(), added.end(), byName);
    size_t old = bones_.size();
    size_t next = added.size();
    bones_.resize(old + next);
    // With skeleton {b, d} and added {a, c}: d moves to slot 3, c goes to 2, b moves to 1, a goes
    // to 0, which makes two bone moves. Once added runs out, the remaining old bones are already
    // in their places, so the loop stops there.
    for (size_t to = bones_.size(); next > 0;) {
        --to;
        if (old > 0 && byName(added[next - 1], bones_[old - 1])) {
            bones_[to] = std::move(bones_[--old]);
            ++boneMoves_;
        } else {
            bones_[to] = std::move(added[--next]);
        }
    }
}

// As removeBone for each table bone in turn, in one pass over the skeleton: each bone that
// loses its last reference is marked, the records of the marked ones leave in the same order
// (the last record moving into each gap), then the bones left close up once.
void AnimationSkeleton::popBones(const std::vector<MeshBone>& table)
{
    if (debug_)
        Log::info("Pop skeleton from object [%s] (model [%s])", objectName_.c_str(), modelName_.c_str());
    changes_ += table.size();
    std::vector<int32_t> gone;
    for (const MeshBone& entry : table) {
        // Indices stay valid through this loop because bones are only marked here; nothing moves
        // until the compaction below.
        const int32_t at = find(entry.name);
        // A bone already marked is gone for the entries after it.
        if (at < 0 || bones_[size_t(at)].references <= 0 || --bones_[size_t(at)].references > 0)
            continue;
        const AnimationBone& bone = bones_[size_t(at)];
        if (debug_)
            Log::info("Remove unreferenced bone %s->[%s] to model skeleton in object [%s] (model [%s])",
                      bone.parentName.c_str(), bone.name.c_str(), objectName_.c_str(), modelName_.c_str());
        gone.push_back(at);
    }
    if (gone.empty())
        return;
    // The records must leave before the bones close up, since gone holds indices into the
    // uncompacted list.
    removeRecords(offsetRecords_, &AnimationBone::offsetRecord, gone);
    removeRecords(trackerRecords, &AnimationBone::trackerRecord, gone);
    std::vector<bool> marked(bones_.size());
    for (const int32_t at : gone)
        marked[size_t(at)] = true;
    // Bones before the first marked one stay where they are. With five bones and 3 and 1 marked,
    // kept starts at 1, bone 2 moves to 1, bone 4 moves to 2, and the tail is erased from 3.
    size_t kept = size_t(*std::min_element(gone.begin(), gone.end()));
    for (size_t i = kept + 1; i < bones_.size(); ++i) {
        if (marked[i])
            continue;
        bones_[kept++] = std::move(bones_[i]);
        ++boneMoves_;
    }
    bones_.erase(bones_.begin() + std::ptrdiff_t(kept), bones_.end());
    flags |= kNeedsSync;
}

// The records of the gone bones in turn, each gap filled by the last record, whose bone then
// points at the gap, as removeOffsetRecord and removeTrackerRecord do one bone at a time.
template <class Record>
void AnimationSkeleton::removeRecords(std::vector<Record>& records, int16_t AnimationBone::*field,
                                      const std::vector<int32_t>& gone)
{
    // Maps a record back to the bone that uses it, so a moved record finds its bone without a
    // search through the skeleton for each removal. It shrinks together with records.
    std::vector<int32_t> holder(records.size(), -1);
    for (size_t b = 0; b < bones_.size(); ++b) {
        const int16_t r = bones_[b].*field;
        if (r >= 0 && size_t(r) < records.size())
            holder[size_t(r)] = int32_t(b);
    }
    for (const int32_t at : gone) {
        // Read afresh on every turn, because an earlier removal may have moved this bone's record.
        // With records A B C D and the bones of B and D gone, D first fills slot 1 and its bone's
        // field becomes 1; the second turn then removes slot 1, C fills it, and A C remain.
        const int16_t record = bones_[size_t(at)].*field;
        if (record < 0 || size_t(record) >= records.size())
            continue;
        const size_t last = records.size() - 1;
        if (size_t(record) != last)
            records[size_t(record)] = std::move(records[last]);
        records.pop_back();
        const int32_t moved = holder[last];
        holder.pop_back();
        // The removed record was itself the last, so nothing moved and no bone needs a new index.
        if (size_t(record) == last)
            continue;
        holder[size_t(record)] = moved;
        if (moved >= 0)
            bones_[size_t(moved)].*field = record;
    }
}

BoneTrackerRecord trackerRecordOf(const TrackedBone& row, float weight)
{
    BoneTrackerRecord record;
    record.kind = row.kind;
    record.weight = weight;
    record.rangeFactor = row.rangeFactor;
    record.reserved = row.reserved;
    record.stages = row.stages;
    record.stageTime = row.stageTime;
    record.stageStep = row.stageStep;
    return record;
}

AnimationBone AnimationSkeleton::makeBone(const std::vector<MeshBone>& table,
                                         const std::vector<LipOffsetRecord>& offsets, int32_t index)
{
    const MeshBone& source = table[size_t(index)];
    AnimationBone bone;
    bone.name = source.name;
    // An index outside the table leaves parentName empty, and buildOrder treats such a bone as a
    // root. The parent is kept by name because table indices mean nothing in the merged skeleton.
    const int32_t parent = source.parent();
    if (parent >= 0 && size_t(parent) < table.size())
        bone.parentName = table[size_t(parent)].name;
    bone.current = bone.bind = source.bind;
    // This matrix is still local to the bone; the parent's is multiplied in when synchronize runs.
    bone.matrix = transformMatrix(source.bind);
    bone.stamp = ++lastStamp_;
    if (source.paletteSlot & MeshBone::kRootMotionBit)
        bone.flags |= AnimationBone::kMovement;
    if (source.paletteSlot & (1u << 28))
        bone.flags |= AnimationBone::kPassedFlag;
    const int32_t offset = source.offsetRecord();
    const bool hasOffset = offset >= 0 && size_t(offset) < offsets.size();
    const bool face = isFaceBone(bone.name);
    // Channel 0 is off only for a face bone without an offset record, and channel 3 is on only for
    // face bones. So "jaw" gets 0 and 1 without a record, 1 and 1 with one, and "bip01 spine" gets
    // 1 and 0.
    bone.channels[0] = !face || hasOffset ? 1.0f : 0.0f;
    bone.channels[3] = face ? 1.0f : 0.0f;
    if (hasOffset) {
        offsetRecords_.push_back(offsets[size_t(offset)]);
        bone.offsetRecord = int16_t(offsetRecords_.size() - 1);
    }
    if (const int32_t tracked = trackedBoneIndex(bone.name); tracked >= 0) {
        const TrackedBone& row = kTrackedBones[tracked];
        BoneTrackerRecord record = trackerRecordOf(row, row.weightScale);
        // The callback may change the whole record, so the smoother takes its stage times
        // afterwards from what the record then holds. When it returns false the local record is
        // dropped and the bone stays untracked.
        if (!initTracking || initTracking(record, tracked, bone.name)) {
            record.smoother.setStageTimes(record.stages, record.stageTime, record.stageStep);
            trackerRecords.push_back(std::move(record));
            bone.trackerRecord = int16_t(trackerRecords.size() - 1);
            bone.flags |= AnimationBone::kTracked;
        }
    }
    if (debug_) {
        Log::info("Insert new bone %s->[%s] to model skeleton in object [%s] (model [%s])", bone.parentName.c_str(),
                  bone.name.c_str(), objectName_.c_str(), modelName_.c_str());
        if (bone.flags & AnimationBone::kMovement)
            Log::info("\t\t Applied movement encoding for this bone");
    }
    return bone;
}

// A known name only gains a reference and keeps its transforms and records; the table's bind is
// read for new names alone. The index must lie inside the table, as it is not checked.
int32_t AnimationSkeleton::insertBone(const std::vector<MeshBone>& table, const std::vector<LipOffsetRecord>& offsets,
                                      int32_t index)
{
    ++changes_;
    int32_t at = find(table[size_t(index)].name);
    if (at < 0) {
        AnimationBone bone = makeBone(table, offsets, index);
        const auto it = std::lower_bound(bones_.begin(), bones_.end(), bone.name,
                                         [](const AnimationBone& b, const std::string& n) { return b.name < n; });
        at = int32_t(it - bones_.begin());
        // Bones from the insertion point on shift up by one: inserting at 2 among five bones
        // counts three moves.
        boneMoves_ += bones_.size() - size_t(at);
        bones_.insert(it, std::move(bone));
        flags |= kNeedsSync;
    }
    ++bones_[size_t(at)].references;
    return at;
}

int32_t AnimationSkeleton::removeBone(const std::vector<MeshBone>& table, int32_t index)
{
    ++changes_;
    const int32_t at = find(table[size_t(index)].name);
    if (at < 0)
        return -1;
    // While references remain, the bone stays and its current index is returned, so a result of 0
    // or more does not by itself mean that the bone left.
    AnimationBone& bone = bones_[size_t(at)];
    if (--bone.references > 0)
        return at;
    if (debug_)
        Log::info("Remove unreferenced bone %s->[%s] to model skeleton in object [%s] (model [%s])",
                  bone.parentName.c_str(), bone.name.c_str(), objectName_.c_str(), modelName_.c_str());
    // Copied out first, because the erase below ends the life of what the bone reference names.
    const int16_t offset = bone.offsetRecord;
    const int16_t tracker = bone.trackerRecord;
    boneMoves_ += bones_.size() - size_t(at) - 1;
    bones_.erase(bones_.begin() + at);
    removeOffsetRecord(offset);
    removeTrackerRecord(tracker);
    flags |= kNeedsSync;
    return at;
}

// The last record moves into the gap; the bone that used it follows.
void AnimationSkeleton::removeOffsetRecord(int16_t record)
{
    if (record < 0 || size_t(record) >= offsetRecords_.size())
        return;
    const int16_t last = int16_t(offsetRecords_.size() - 1);
    offsetRecords_[size_t(record)] = offsetRecords_.back();
    offsetRecords_.pop_back();
    for (AnimationBone& b : bones_)
        if (b.offsetRecord == last)
            b.offsetRecord = record;
}

void AnimationSkeleton::removeTrackerRecord(int16_t record)
{
    if (record < 0 || size_t(record) >= trackerRecords.size())
        return;
    const int16_t last = int16_t(trackerRecords.size() - 1);
    trackerRecords[size_t(record)] = trackerRecords.back();
    trackerRecords.pop_back();
    for (AnimationBone& b : bones_)
        if (b.trackerRecord == last)
            b.trackerRecord = record;
}

// The steps depend on each other: buildOrder sets the parent indices and the order that
// bindMatrices walks. The request is cleared last. Current transforms are left alone, so the next
// finish remakes a matrix whose current differs from its bind.
void AnimationSkeleton::synchronize()
{
    if (!needsSync())
        return;
    if (debug_)
        Log::info("Synchronize animation skeleton for object [%s] (model [%s])", objectName_.c_str(),
                  modelName_.c_str());
    ++changes_;
    buildOrder();
    bindMatrices();
    flags &= ~kNeedsSync;
}

// Passes append every bone whose parent is placed; a pass that places nothing ends the
// ordering, so bones of a cyclic parent chain stay out of the order.
void AnimationSkeleton::buildOrder()
{
    order_.clear();
    for (AnimationBone& b : bones_) {
        b.flags &= ~AnimationBone::kPlaced;
        // Looked up again by name, since indices shift when bones come or go. A parent name the
        // skeleton lacks gives -1, which makes the bone a root.
        b.parent = b.parentName.empty() ? int16_t(-1) : int16_t(find(b.parentName));
    }
    bool placedAny = true;
    while (placedAny && order_.size() < bones_.size()) {
        placedAny = false;
        // Name order need not follow the hierarchy, hence repeated passes. With a under c, b under
        // a, and c a root, the first pass places only c; the second places a and then b, giving
        // the order 2, 0, 1. A bone placed earlier in the same pass already counts as placed.
        for (size_t i = 0; i < bones_.size(); ++i) {
            AnimationBone& b = bones_[i];
            if (b.flags & AnimationBone::kPlaced)
                continue;
            if (b.parent < 0 || (bones_[size_t(b.parent)].flags & AnimationBone::kPlaced)) {
                order_.push_back(int32_t(i));
                b.flags |= AnimationBone::kPlaced;
                placedAny = true;
            }
        }
    }
}

void AnimationSkeleton::bindMatrices()
{
    // Parents may have changed: no bone keeps a matrix made before.
    for (AnimationBone& b : bones_)
        b.made = false;
    for (int32_t i : order_) {
        AnimationBone& b = bones_[size_t(i)];
        // Uses bind, not current. The order guarantees that the parent's bind matrix is already
        // made.
        makeMatrix(b, b.bind);
        // Starting with previous equal to matrix means no motion shows between the two right after
        // synchronising.
        b.previous = b.matrix;
        b.previousStamp = b.stamp;
        ++changes_;
        b.flags &= ~AnimationBone::kDirty;
    }
}

void AnimationSkeleton::makeMatrix(AnimationBone& b, const BoneTransform& transform)
{
    // Stamps are handed out from 1 upwards, so 0 stands for no parent without matching a real
    // stamp.
    const uint64_t parentStamp = b.parent >= 0 ? bones_[size_t(b.parent)].stamp : 0;
    b.matrix = transformMatrix(transform);
    if (b.parent >= 0)
        multiplyPoses(b.matrix, bones_[size_t(b.parent)].matrix);
    b.madeFrom = transform;
    b.parentStampUsed = parentStamp;
    b.made = true;
    // A new stamp makes the children's parentStampUsed differ, so finish remakes them too when it
    // reaches them later in the order.
    b.stamp = ++lastStamp_;
    ++changes_;
}

bool AnimationSkeleton::remapElement(const std::vector<MeshBone>& elementBones, std::vector<int32_t>& map,
                                     const char* name) const
{
    if (needsSync())
        return Log::error("break mesh skeleton remap: re-order model skeleton first");
    if (debug_)
        Log::info("Remap model element [%s] for object [%s] (model [%s])", name, objectName_.c_str(),
                  modelName_.c_str());
    map.assign(elementBones.size(), 0);
    bool all = true;
    for (size_t i = 0; i < elementBones.size(); ++i) {
        const int32_t at = find(elementBones[i].name);
        // A missing bone maps to 0, the same value as a real bone at index 0; only the return
        // value tells that something was missing.
        map[i] = at < 0 ? 0 : at;
        all = all && at >= 0;
    }
    return all;
}

bool AnimationSkeleton::remapAnimation(const std::vector<std::string>& tracks, std::vector<int32_t>& remap,
                                       const char* animationName) const
{
    // While synchronising is pending, the remap comes back empty with a true result, so check its
    // size before indexing it by bone.
    if (needsSync()) {
        remap.clear();
        return true;
    }
    if (debug_)
        Log::info("Remap animation [%s] for object [%s] (model [%s])", animationName, objectName_.c_str(),
                  modelName_.c_str());
    auto track = [&](const std::string& name) {
        const auto it = std::lower_bound(tracks.begin(), tracks.end(), name);
        return it != tracks.end() && *it == name ? int32_t(it - tracks.begin()) : -1;
    };
    remap.assign(bones_.size(), -1);
    bool any = false;
    for (size_t i = 0; i < bones_.size(); ++i) {
        int32_t t = track(bones_[i].name);
        // For object "body" and bone "jaw", the plain track "jaw" wins and "body:jaw" is tried
        // only when that is absent.
        if (t < 0)
            t = track(objectName_ + ":" + bones_[i].name);
        remap[i] = t;
        any = any || t >= 0;
    }
    return any;
}

void AnimationSkeleton::setLocalTransform(int32_t bone, const BoneTransform& transform)
{
    settledAt_ = kUnsettled;
    if (bone >= 0 && size_t(bone) < bones_.size()) {
        bones_[size_t(bone)].current = transform;
        bones_[size_t(bone)].flags |= AnimationBone::kDirty;
    }
}

// The body of finishBone, inlined into the matrix update's loop.
inline bool AnimationSkeleton::finish(AnimationBone& b)
{
    bool lipSync = false;
    // Only a bone with an offset record asks whether a viseme weighs.
    if (b.offsetRecord >= 0 && size_t(b.offsetRecord) < offsetRecords_.size() &&
        std::any_of(morphWeights_.begin(), morphWeights_.end(), [](float w) { return w != 0.0f; })) {
        applyLipSyncOffsets(b, morphWeights_, offsetRecords_[size_t(b.offsetRecord)]);
        lipSync = true;
    }
    // The same stamp is the same matrix: the previous one already holds it.
    if (b.previousStamp != b.stamp) {
        b.previous = b.matrix;
        b.previousStamp = b.stamp;
        ++changes_;
    }
    // The same transform bytes under the same parent matrix make the same matrix again.
    const uint64_t parentStamp = b.parent >= 0 ? bones_[size_t(b.parent)].stamp : 0;
    // Ten packed floats leave no padding whose stray bytes could make equal transforms compare as
    // different.
    static_assert(sizeof(BoneTransform) == 10 * sizeof(float));
    if (!b.made || b.parentStampUsed != parentStamp ||
        std::memcmp(&b.madeFrom, &b.current, sizeof(BoneTransform)) != 0)
        makeMatrix(b, b.current);
    b.flags &= ~AnimationBone::kDirty;
    return lipSync;
}

void AnimationSkeleton::updateMatrices()
{
    synchronize();
    // A pass that changed nothing, with nothing written since, would change nothing again.
    if (settledAt_ == changes_)
        return;
    const uint64_t before = changes_;
    bool lipSync = false;
    // finish stands on the left of the || so that it runs for each ordered bone; with the operands
    // swapped, the first lip-synced bone would stop the rest from updating.
    for (int32_t i : order_)
        lipSync = finish(bones_[size_t(i)]) || lipSync;
    // Lip-sync writes into current in place, so a pass that applied it does not count as still
    // even if changes_ held.
    settledAt_ = changes_ == before && !lipSync ? changes_ : kUnsettled;
}

// For callers that walk the order themselves: the parent must be finished first, the skeleton
// synchronised, and the index valid, as none of this is checked here.
void AnimationSkeleton::finishBone(int32_t bone)
{
    settledAt_ = kUnsettled;
    finish(bones_[size_t(bone)]);
}

// Deltas are all measured from the transform on entry and then summed, so the visemes do not build
// on one another. A negative weight blends by its size and subtracts the result: with now 1,
// offset 2 and weight -0.5, the delta is 0.5 and the component becomes 0.5.
void AnimationSkeleton::applyLipSyncOffsets(AnimationBone& bone, const std::array<float, 8>& weights,
                                            const LipOffsetRecord& record)
{
    std::array<float, 10> acc{};
    bool contributed = false;
    const Quaternion current = bone.current.rotation;
    const std::array<float, 10> now = bone.current.components();
    for (size_t v = 0; v < weights.size(); ++v) {
        const float w = weights[v];
        if (w == 0.0f)
            continue;
        const float a = std::fabs(w);
        const std::array<float, 10> offset = record[v].components();
        std::array<float, 10> delta{};
        for (size_t k = 4; k < 10; ++k)
            delta[k] = a * offset[k] + (1.0f - a) * now[k] - now[k];
        Quaternion target;
        slerpQuaternion(current, target, record[v].rotation, a);
        const float dot = std::clamp(current.x * target.x + current.y * target.y + current.z * target.z +
                                         current.w * target.w,
                                     -1.0f, 1.0f);
        // A quaternion and its negation are the same rotation. When the target lies in the
        // opposite hemisphere (dot below 0), its negation is used, which gives the smaller step
        // from now.
        const bool far = 2.0f * std::acos(dot) > std::numbers::pi_v<float>;
        const float t[4] = {target.x, target.y, target.z, target.w};
        for (size_t k = 0; k < 4; ++k)
            delta[k] = far ? -(t[k] + now[k]) : t[k] - now[k];
        for (size_t k = 0; k < 10; ++k)
            acc[k] += w < 0.0f ? -delta[k] : delta[k];
        contributed = true;
    }
    std::array<float, 10> out = now;
    // Only the first seven components take the sum; the last three are set to one below, whatever
    // the offsets held.
    if (contributed)
        for (size_t k = 0; k < 7; ++k)
            out[k] += acc[k];
    out[7] = out[8] = out[9] = 1.0f;
    bone.current = BoneTransform::fromComponents(out);
}

} // namespace qm
