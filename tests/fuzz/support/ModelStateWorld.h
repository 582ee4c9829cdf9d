#pragma once

// A model resource read from memory and a host without a scene (but with a lip-sync
// database): what a model's saved state
// is read against in the model-state harness and its seed.
#include "animation/AnimationDataManager.h"
#include "animation/ModelAnimator.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "model/KzModelDefault.h"
#include "model/Model.h"
#include "model/ModelDataManager.h"
#include "model/ModelHeader.h"
#include "model/ModelHost.h"
#include "model/MorphDataManager.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceContext.h"
#include "support/RecordingSession.h"

#include <memory>

namespace qm::fuzz {

// No scene around; the models animate as the engine's do, so their state has the
// controller's part.
class NullModelHost final : public ModelHost {
public:
    explicit NullModelHost(AnimationDataManager& animations) : animations_(animations) {}
    std::unique_ptr<ModelAnimation> createAnimation(Model& model) override
    {
        return std::make_unique<ModelAnimator>(model, animations_, nullptr);
    }
    bool hasModelNamed(const Model&, const char*) const override { return false; }
    GameObject* findObject(const Model&, const char*) const override { return nullptr; }
    int32_t lightSetMode(const Model&) const override { return 1; }
    const LightSet* namedLightSet(const char*) override { return nullptr; }
    const LightSet* dynamicLightSet(const Model&, const Intersection&) override { return nullptr; }
    const char* lightSetName(const LightSet&) const override { return ""; }
    bool collectLights(const Model&, std::vector<uint32_t>&, const Intersection&, const LightSet*) override
    {
        return false;
    }
    uint32_t addLight(const Model&, const char*, const char*) override { return 0; }
    void deleteLight(const Model&, uint32_t) override {}
    void deleteParticle(const Model&, uint32_t) override {}
    RenderList* renderList() override { return nullptr; }
    MeshDevice meshDevice() override { return {}; }
    ModelCamera* camera(const Model&) override { return nullptr; }
    int32_t cameraMode() const override { return 0; }
    bool cursor(float&, float&) const override { return false; }
    bool raycastClosest(const Model&, const Vector3&, const Vector3&, float, float&) override { return false; }
    bool receptorDisplay(const Model&) const override { return false; }
    bool gridDisplay(const Model&) const override { return false; }
    MorphDataManager* morphs() override { return morphData; }

    MorphDataManager* morphData = nullptr;

private:
    AnimationDataManager& animations_;
};

// "chest": two elements with one level each and one action zone.
class ModelStateWorld {
public:
    ModelStateWorld()
    {
        KzModelDefault model;
        for (const char* name : {"body", "lid"}) {
            model.elements.push_back(std::make_unique<KzModelElement>());
            model.elements.back()->name = name;
        }
        KzActionZone zone;
        zone.name = "open";
        model.actionZones.push_back(zone);
        MemoryStream header(true);
        writeModelHeader(header, model);
        header.setPosition(0);
        record = &data.findOrCreate("chest");
        // Read from memory, not from the packages the manager looked in.
        record->entry().clearFlags(ResourceEntryBase::UNAVAILABLE);
        record->entry().loadHeader(&header);
        host.morphData = &morphs;
    }

    std::unique_ptr<Model> model(const char* name) { return std::unique_ptr<Model>(new Model(host, 1, *record, name)); }

    AppPaths paths;
    FilePackageDBData db{paths};
    TimeManager clocks;
    test::RecordingSession session;
    ResourceContext context{db, clocks, session};
    ModelDataManager data{context};
    AnimationDataManager animations{context};
    MorphDataManager morphs{db, context};
    NullModelHost host{animations};
    ModelDataManager::Record* record = nullptr;
};

} // namespace qm::fuzz
