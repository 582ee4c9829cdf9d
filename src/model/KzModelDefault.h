#pragma once

#include "model/KzModel.h"
#include "model/KzModelElement.h"
#include "model/ModelLight.h"
#include "model/ModelParts.h"
#include "model/ModelProperty.h"

#include <memory>
#include <vector>

namespace qm {

class MeshInstance;
struct ModelServices;

// The mesh model (kind 0): elements with their levels of detail, the model property,
// embedded lights, particle links and action zones.
class KzModelDefault : public KzModel {
public:

    // Services may be null (no device, no lights).
    explicit KzModelDefault(const ModelServices* services = nullptr) : services_(services) {}
    ~KzModelDefault() override;

    uint32_t kind() const override { return KIND_DEFAULT; }
    void dropData() override;
    bool allocate(const char* modelName) override;
    bool deallocate(int32_t flag) override;
    bool forgetAllocation() override
    {
        allocated = false;
        return true;
    }
    void writeXml(XmlNode& parent) const override;
    void size(Vector3& out) const override;
    bool registerLights(const char* modelName) override;
    bool validateTextures() const override;
    bool release(int32_t argument) override;
    int32_t read(DataStream& stream, bool isHeader, const char* modelName) override;
    int32_t write(DataStream& stream, bool isHeader) override;

    // An instance for a level with bones; null otherwise.
    std::unique_ptr<MeshInstance> createMeshInstance(int32_t element, int32_t level);

    std::vector<std::unique_ptr<KzModelElement>> elements;
    ModelProperty property;
    std::vector<std::unique_ptr<ModelLight>> lights;
    std::vector<ParticleLink> particleLinks;
    std::vector<KzActionZone> actionZones;

private:
    int32_t readHeaderParts(DataStream& stream);
    int32_t readLights(DataStream& stream);
    int32_t writeHeaderParts(DataStream& stream);

    const ModelServices* services_;
};

} // namespace qm
