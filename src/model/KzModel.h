#pragma once

#include "core/math/Pose.h"
#include "render/RenderListEntry.h"

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class ObjectContext;
class XmlNode;

// The loaded data of one model resource: a mesh model, a screen sprite list or a path grid,
// chosen by the kind word of its header. Kinds register their creator with the model
// factory; the device calls are no-ops for kinds without device objects.
class KzModel {
public:
    enum Kind : uint32_t { KIND_DEFAULT = 0, KIND_SPRITE = 1, KIND_GRID = 2 };

    KzModel() = default;
    KzModel(const KzModel&) = delete;
    KzModel& operator=(const KzModel&) = delete;
    virtual ~KzModel();

    virtual uint32_t kind() const = 0;
    // Frees the data part, keeping the header.
    virtual void dropData() {}
    virtual bool allocate(const char* /*modelName*/) { return true; }
    virtual bool deallocate(int32_t /*flag*/) { return true; }
    virtual bool forgetAllocation() { return true; }
    virtual void writeXml(XmlNode& /*parent*/) const {}
    // Full size of the box of every part (x, y, z); kinds without geometry leave it.
    virtual void size(Vector3& /*out*/) const {}
    virtual bool registerLights(const char* /*modelName*/) { return true; }
    virtual bool validateTextures() const { return true; }
    virtual bool release(int32_t argument) = 0;
    // The kind's own part of the header (isHeader) or of the data file: bytes read or
    // the first negative result.
    virtual int32_t read(DataStream& stream, bool isHeader, const char* modelName) = 0;
    virtual int32_t write(DataStream& stream, bool isHeader) = 0;

    bool allocated = false;
    Pose sourceTransform;
    uint32_t headerWord = 0;
    // The render-list entry of this resource while it has pushed instances, and its context;
    // detached before release.
    ObjectContext* gameContext = nullptr;
    std::unique_ptr<RenderListEntry> renderEntry;
};

} // namespace qm
