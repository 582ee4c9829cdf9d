// The physics models a physics scene creates and deletes.
#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "objects/ObjectRelease.h"
#include "physics/PhysicsModel.h"
#include "physics/PhysicsScene.h"
#include "physics/PhysicsSystem.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceKinds.h"

#include <algorithm>

namespace qm {

// Looks through the records already known before asking the file database. A new record is created
// only when the database has a header file of that name, so an unknown name leaves no empty record
// behind.
PhysicsModelDataRecord* PhysicsScene::findModelData(const char* name)
{
    if (!system_ || !name)
        return nullptr;
    PhysicsModelDataManager& data = system_->models();
    for (size_t i = 0; i < data.count(); ++i) {
        if (std::string_view(data.record(i).name()) == name)
            return &data.record(i);
    }
    const ResourceKind& kind = resourceKind(RK_PHYSICS_MODEL);
    if (system_->database().findFile(kind.headerExtension, name, "") == 0)
        return nullptr;
    return &data.findOrCreate(name);
}

PhysicsModel* PhysicsScene::createPhysicsModel(const char* name)
{
    PhysicsModelDataRecord* record = findModelData(name);
    if (!record)
        return nullptr;
    auto* model = new PhysicsModel(*record, this);
    const char* failure = nullptr;
    // Records are shared by name, so the data may already be allocated by an earlier model; it is
    // allocated here only when it is not.
    if (!record->entry().has(ResourceEntryBase::ALLOCATED) && !model->allocateData())
        failure = "Cannot allocate physics model data [%s] in physics scene [%s]";
    return addModel(model, name, failure, {1, 1, 1});
}

PhysicsModel* PhysicsScene::createPhysicsModelFor(const char* name, GameObject& owner, const Vector3& scale)
{
    PhysicsModelDataRecord* record = findModelData(name);
    if (!record)
        return nullptr;
    auto* model = new PhysicsModel(*record, this, &owner);
    const char* failure = nullptr;
    if (!model->allocateData())
        failure = "Cannot allocate physics model [%s] data in physics scene [%s]";
    return addModel(model, name, failure, scale);
}

// Takes over the model: on failure it is deleted and null is returned, so callers must not touch
// it afterwards. A failure set by the caller skips initialise. The text is used as a format and
// needs two %s, for the model name and then the scene name.
PhysicsModel* PhysicsScene::addModel(PhysicsModel* model, const char* name, const char* failure, const Vector3& scale)
{
    if (!failure && !model->initialise(scale))
        failure = "Cannot initialize physics model [%s] in physics scene [%s]";
    if (failure) {
        Log::error(failure, name, displayName());
        delete model;
        return nullptr;
    }
    models_.push_back(uint32_t(model->id()));
    // A failed push is only logged: the model stays listed and is still returned.
    if (isPushed() && !model->push())
        Log::error("Cannot create physics model [%s] in physics scene [%s]", name, displayName());
    return model;
}

PhysicsModel* PhysicsScene::modelAt(size_t index) const
{
    GameObject* object = index < models_.size() ? resolveObjectHandle(models_[index]) : nullptr;
    return object && object->kind() == GO_PHYSICS_MODEL ? static_cast<PhysicsModel*>(object) : nullptr;
}

void PhysicsScene::deleteAllModels()
{
    // Works from the back. A successful deletePhysicsModel drops one entry itself; otherwise
    // pop_back does, so an entry that names no model cannot stall the loop.
    while (!models_.empty()) {
        PhysicsModel* model = modelAt(models_.size() - 1);
        if (!model || !deletePhysicsModel(model))
            models_.pop_back();
    }
}

// The last entry fills the gap, so the list order changes: deleting a from a, b, c leaves c, b.
// Indices used with modelAt are not stable across this call.
bool PhysicsScene::deletePhysicsModel(PhysicsModel* model)
{
    // A null model matches no entry and ends in the logged failure below.
    const auto found = std::find_if(models_.begin(), models_.end(),
                                    [&](uint32_t id) { return model && resolveObjectHandle(id) == model; });
    if (found == models_.end())
        return Log::error("Can't find physics model object [%s] in physics scene [%s]",
                          model ? model->displayName() : "", displayName());
    *found = models_.back();
    models_.pop_back();
    // The model is popped before release takes its SDK objects down, and the object is handed to
    // ObjectRelease last.
    if (model->isPushed())
        model->pop();
    model->release();
    ObjectRelease::release(model);
    return true;
}

} // namespace qm
