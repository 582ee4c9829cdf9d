/*
 * Keeps the table that gives objects their ids and finds them again, saves and rebuilds it
 * together with its objects, and destroys what is left in it. Slot i holds the object with id i +
 * 1. The slots, the stack of free indices and the flag per slot that marks an index as stacked
 * have to change together. A load checks the table first, then re-creates each object under its
 * saved id by forcing that id on the next constructor. Constructors ask the current repository, so
 * the one being read has to be the current one.
 */
#include "objects/ObjectRepository.h"

#include "core/log/Log.h"
#include "core/text/FixedText.h"
#include "core/session/LoadingSession.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/thread/SpinLock.h"
#include "objects/GameObject.h"
#include "objects/ObjectLoadCreators.h"

#include <algorithm>
#include <iterator>

namespace qm {

namespace {

ObjectRepository* currentRepository = nullptr;

// Scenes first: every other kind is re-created inside its parent scene.
constexpr GameObjectKind kWriteOrder[] = {GO_SCENE, GO_PHYSICS_SCENE, GO_PARTICLE, GO_MODEL, GO_LIGHT, GO_SPRITE,
    GO_GRID, GO_TRIGGER, GO_PHYSICS_MODEL, GO_PHYSICS_TRIGGER, GO_SOUND, GO_DIALOG};
constexpr int32_t kPasses = int32_t(std::size(kWriteOrder));

// Destruction runs the write order backwards, so that nothing outlives what it was made
// inside: members before their scene, whatever order the slots hold them in. A kind the
// write order does not name goes in the first pass.
int32_t releasePass(int32_t objectKind)
{
    const auto* found = std::find(std::begin(kWriteOrder), std::end(kWriteOrder), objectKind);
    // With 12 passes, dialogs (last written, index 11) get pass 0 and scenes (index 0) get pass
    // 11. Movies are not in the write order and also get pass 0.
    return found == std::end(kWriteOrder) ? 0 : kPasses - 1 - int32_t(found - std::begin(kWriteOrder));
}

// An object of no valid kind goes to the first pass, where writeObject reports it once.
bool writtenInPass(int32_t objectKind, GameObjectKind pass)
{
    return objectKind == pass || (pass == kWriteOrder[0] && !isValidGameObjectKind(objectKind));
}

constexpr const char* kBrokenSave = "Can't load object: save file data is broken";

int32_t brokenSave()
{
    Log::systemError("%s", kBrokenSave);
    return -1;
}

GameObject* createForLoading(ObjectLoadCreators& c, uint32_t kind, const char* name, int32_t parent, uint32_t parameter)
{
    // Scenes and the physics kinds are made without a parent id; only triggers and sounds use the
    // saved parameter.
    switch (kind) {
    case GO_SCENE: return c.createSceneForLoading(name);
    case GO_PHYSICS_SCENE: return c.createPhysicsSceneForLoading(name);
    case GO_PHYSICS_MODEL: return c.createPhysicsModelForLoading(name);
    case GO_PHYSICS_TRIGGER: return c.createPhysicsTriggerForLoading(name);
    case GO_PARTICLE: return c.createParticleForLoading(name, parent);
    case GO_MODEL: return c.createModelForLoading(name, parent);
    case GO_LIGHT: return c.createLightForLoading(name, parent);
    case GO_SPRITE: return c.createSpriteForLoading(name, parent);
    case GO_GRID: return c.createGridForLoading(name, parent);
    case GO_DIALOG: return c.createDialogForLoading(name, parent);
    case GO_TRIGGER: return c.createTriggerForLoading(name, parameter, parent);
    case GO_SOUND: return c.createSoundForLoading(name, parameter, parent);
    default: return nullptr;
    }
}

} // namespace

ObjectRepository& ObjectRepository::current()
{
    if (currentRepository)
        return *currentRepository;
    static ObjectRepository fallback;
    return fallback;
}

void ObjectRepository::setCurrent(ObjectRepository* repository)
{
    currentRepository = repository;
}

ObjectRepository::~ObjectRepository()
{
    bool left = false;
    for (GameObject* object : objects_) {
        if (object) {
            left = true;
            // With this pointer null, the object's destructor skips releasing its id.
            object->repository_ = nullptr; // it may be destroyed after us
        }
    }
    if (left)
        Log::systemError(" Not all repository object released before exit. Call developers.");
    if (currentRepository == this)
        currentRepository = nullptr;
}

GameObject* const& ObjectRepository::slot(int32_t id) const
{
    if (id >= 1 && id <= slotCount())
        return objects_[size_t(id - 1)];
    // The result is a reference, so even "no object" needs a real pointer that lives as long as
    // the repository.
    return nullSlot_;
}

int32_t ObjectRepository::acquireId(GameObject& object)
{
    const int32_t forced = forcedId_;
    // Used up by the first object constructed, so another one made by the same creator gets an
    // ordinary slot.
    forcedId_ = 0;
    int64_t index = -1;
    if (forced >= 1 && forced <= slotCount()) {
        index = forced - 1;
    } else if (forced != 0) {
        // A forced id outside the table leaves the object without a slot, with id 0, and does not
        // put it under some other id.
        index = -1;
    } else if (!free_.empty()) {
        // The slot freed last is reused first: releasing id 3 pushes index 2, and the next object
        // gets id 3 again.
        index = free_.back();
        free_.pop_back();
        isFree_[size_t(index)] = false;
    } else {
        index = int64_t(objects_.size());
        resize(objects_.size() + 1);
    }
    if (index < 0) {
        object.id_ = 0;
        return 0;
    }
    objects_[size_t(index)] = &object;
    object.id_ = int32_t(index + 1);
    return object.id_;
}

void ObjectRepository::releaseId(GameObject& object)
{
    const int32_t id = object.id_;
    // Zero marks the object as released, so a second call returns at the range check below.
    object.id_ = 0;
    if (id < 1 || id > slotCount())
        return;
    objects_[size_t(id - 1)] = nullptr;
    pushFree(id - 1);
}

void ObjectRepository::pushFree(int32_t index)
{
    // An index stacked twice would later be given to two objects.
    if (isFree_[size_t(index)])
        return;
    isFree_[size_t(index)] = true;
    free_.push_back(index);
}

void ObjectRepository::resize(size_t count)
{
    // Both tables keep the same length, as a slot index is used on either without a further check.
    objects_.resize(count, nullptr);
    isFree_.resize(count, false);
}

int32_t ObjectRepository::write(DataStream& stream) const
{
    // The free stack is saved in its order, so ids are handed out after a load in the same order
    // as they would have been before it.
    int32_t total = writeIntArray(stream, free_);
    if (total < 0)
        return total;
    StreamWriter w(stream);
    if (w.u32(uint32_t(objects_.size())).result() < 0)
        return w.result();
    total += w.result();
    for (const GameObjectKind kind : kWriteOrder) {
        for (GameObject* object : objects_) {
            if (!object || !writtenInPass(object->kind(), kind))
                continue;
            const int32_t n = writeObject(stream, *object);
            if (n < 0)
                return n;
            total += n;
        }
    }
    return total;
}

int32_t ObjectRepository::writeObject(DataStream& stream, GameObject& object) const
{
    const int32_t kind = object.kind();
    if (!isValidGameObjectKind(kind)) {
        Log::systemError("Found broken object reference [%i] (object type is invalid) [%s]", object.id(),
            object.displayName());
        // Counts as zero bytes and not as a failure, so the save goes on with the next object.
        return 0;
    }
    const std::string_view name = object.name();
    StreamWriter w(stream);
    // readObject takes these fields in the same order; the object's own state and its link follow
    // them.
    w.i32(kind).i32(object.parentSceneId()).i32(object.id()).u32(object.creationParameter());
    w.u8(uint8_t(name.size())).bytes(name.data(), int32_t(name.size()));
    if (!w.ok())
        return w.result();
    const int32_t state = object.writeState(stream);
    if (state < 0)
        return state;
    const int32_t link = object.link().write(stream);
    if (link < 0)
        return link;
    return w.result() + state + link;
}

int32_t ObjectRepository::read(DataStream& stream, ObjectLoadCreators& creators, LoadingSession& session)
{
    const int32_t start = stream.tell();
    uint32_t count = 0;
    if (!readTable(stream, count))
        return brokenSave();
    // Checked before each record: a section of free slots only holds no record.
    for (uint32_t i = 0; i < count && stream.tell() < stream.size(); ++i) {
        session.updateProgress(LoadingSession::kRedrawStage, 0.0f);
        const int32_t n = readObject(stream, creators);
        if (n < 0)
            return n;
    }
    // Every slot is now an object or free: a slot that is neither could never be
    // handed out again, and the next save would be refused as broken.
    for (size_t i = 0; i < objects_.size(); ++i)
        if (!objects_[i] && !isFree_[i])
            return brokenSave();
    return stream.tell() - start;
}

// The free stack and the slot count, checked before the table changes: free
// indices unique, below the slot count and naming no live object (a new object would
// share its id), the slot count within what the bytes allow and keeping every live object.
bool ObjectRepository::readTable(DataStream& stream, uint32_t& count)
{
    IdList freeIndices;
    if (!readIntArray(stream, freeIndices))
        return false;
    StreamReader r(stream);
    count = r.u32();
    // Each slot that is not free needs a record of at least one byte: 10 slots with 4 free need 6
    // bytes. With more free indices than slots the unsigned difference wraps to a huge number and
    // is refused too.
    if (!r.ok() || count > kMaxSlots || count - freeIndices.size() > uint64_t(r.remaining()))
        return false;
    std::vector<bool> seen(count, false);
    for (const int32_t index : freeIndices) {
        if (index < 0 || uint32_t(index) >= count || seen[size_t(index)])
            return false;
        if (size_t(index) < objects_.size() && objects_[size_t(index)])
            return false;
        seen[size_t(index)] = true;
    }
    for (size_t i = count; i < objects_.size(); ++i)
        if (objects_[i])
            return false;
    free_ = std::move(freeIndices);
    objects_.resize(count, nullptr);
    // The flags set while looking for duplicates mark exactly the free indices, so they serve as
    // the new table.
    isFree_ = std::move(seen);
    return true;
}

bool ObjectRepository::canPlace(int32_t id) const
{
    // A filled slot means the id was already used by an earlier record or a live object; a free
    // one contradicts the saved stack.
    return id >= 1 && id <= slotCount() && !objects_[size_t(id - 1)] && !isFree_[size_t(id - 1)];
}

int32_t ObjectRepository::readObject(DataStream& stream, ObjectLoadCreators& creators)
{
    const int32_t start = stream.tell();
    StreamReader r(stream);
    const uint32_t kind = r.u32();
    if (!r.ok())
        return -1;
    // The kind is unsigned here, so a saved -1 arrives as 4294967295 and fails the upper limit.
    if (!isValidGameObjectKind(kind))
        return brokenSave();
    const int32_t parent = r.i32();
    const int32_t id = r.i32();
    const uint32_t parameter = r.u32();
    const uint8_t length = r.u8();
    if (length >= kNameSize)
        return brokenSave();
    std::string name(length, '\0');
    if (!r.bytes(name.data(), length))
        return -1;
    if (kind == GO_MOVIE) {
        Log::systemError(" Invalid game object type. Load stream corrupted");
        return -1;
    }
    if (!canPlace(id))
        return brokenSave();
    // Taken by acquireId in the object's constructor. Without it the object would get a free or
    // new slot, while saved links name their targets by the old id.
    forcedId_ = id;
    GameObject* object = createForLoading(creators, kind, name.c_str(), parent, parameter);
    forcedId_ = 0; // not left for an unrelated object when the creator made none
    if (!object)
        return -1;
    if (object->id() != id) // links would resolve to the wrong object
        return brokenSave();
    const int32_t state = object->readState(stream);
    if (state < 0)
        return state;
    // The link stores only the target's id, so the target may be created by a later record.
    if (object->link().read(stream) < 0)
        return brokenSave();
    return stream.tell() - start;
}

void ObjectRepository::releaseMembers(std::recursive_mutex& soundLock)
{
    // Stops before the pass of the scenes, the last one. Passes 0 to 10 run, which includes
    // physics scenes.
    destroyRegistered(soundLock, releasePass(GO_SCENE));
}

void ObjectRepository::releaseAll(std::recursive_mutex& soundLock)
{
    destroyRegistered(soundLock, kPasses);
    // With empty tables the next object starts again at slot 0, id 1.
    objects_ = {};
    free_ = {};
    isFree_ = {};
}

void ObjectRepository::destroyRegistered(std::recursive_mutex& soundLock, int32_t passes)
{
    spinLock(soundLock, std::chrono::milliseconds(1));
    for (int32_t pass = 0; pass < passes; ++pass) {
        // Goes by index and reads the slot and the size afresh each turn: a destructor may release
        // other objects, which nulls their slots, or add slots, which could invalidate iterators.
        for (size_t i = 0; i < objects_.size(); ++i) {
            GameObject* object = objects_[i];
            if (!object || releasePass(object->kind()) != pass)
                continue;
            // The number logged is the slot index, one below the object's id.
            Log::systemError("Object repository release unreferenced game object [%i] [%s] [%s]", int32_t(i),
                gameObjectKindName(object->kind()), object->name());
            // The slot is emptied before the delete, so no lookup finds an object under
            // destruction, and its destructor sees id 0 and releases nothing.
            releaseId(*object);
            delete object;
        }
    }
    soundLock.unlock();
}

} // namespace qm
