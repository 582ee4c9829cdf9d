/*
 * Carries the mesh kind of model through reading, device allocation and release. The header read
 * creates the elements, lights and particle links, then lets each element read its own header; the
 * data read walks those same elements, so it must come second. Action zones close both forms, and
 * each read replaces the list. Light work needs the light records of services_, and allocation
 * takes its device from there. The owner has to deallocate and detach the render context before
 * release, and release before destroying the model.
 */
#include "model/KzModelDefault.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/MeshInstance.h"
#include "model/ModelServices.h"

#include <algorithm>

namespace qm {
namespace {

// Smallest element block in either form: magic, name length, flags, three level heads.
constexpr uint64_t kMinElementBytes = 4 + 1 + 4 + 3 * 12;
// Smallest light record: its magic and type.
constexpr uint64_t kMinLightBytes = 8;

} // namespace

KzModelDefault::~KzModelDefault()
{
    // Elements or lights still present here mean that release was not called; this is only
    // reported, and the members then free themselves.
    if (!elements.empty())
        Log::error(" KzModel not all elements released");
    if (!lights.empty())
        Log::error(" KzModel not all lights released");
}

int32_t KzModelDefault::readLights(DataStream& stream)
{
    StreamReader in(stream);
    const uint32_t count = in.count(kMinLightBytes);
    if (in.failed())
        return -1;
    lights.clear();
    // The list was cleared first, so each slot starts null and no light of an earlier read is
    // reused. With a count of zero the loop does not run, so a model without lights loads even
    // without services.
    lights.resize(count);
    for (std::unique_ptr<ModelLight>& light : lights) {
        ModelLightRecords* records = services_ ? services_->lights : nullptr;
        if (!records || records->read(stream, light) < 0 || !light) {
            // What was made of the list goes with it.
            lights.clear();
            return -1;
        }
    }
    return 0;
}

int32_t KzModelDefault::readHeaderParts(DataStream& stream)
{
    if (property.read(stream) < 0)
        return -1;
    StreamReader in(stream);
    const uint32_t count = in.count(kMinElementBytes);
    if (in.failed())
        return -1;
    elements.clear();
    // The elements are only created here, still empty. Their contents come after the lights and
    // links, when read goes through the list.
    for (uint32_t i = 0; i < count; ++i)
        elements.push_back(std::make_unique<KzModelElement>());
    if (readLights(stream) < 0)
        return -1;
    StreamReader links(stream);
    particleLinks.clear();
    particleLinks.resize(links.count(ParticleLink::kBytes));
    for (ParticleLink& link : particleLinks)
        link.read(links);
    // Covers a failed count as well as a link cut short.
    return links.ok() ? 0 : -1;
}

int32_t KzModelDefault::read(DataStream& stream, bool isHeader, const char* /*modelName*/)
{
    const int32_t start = stream.tell();
    if (isHeader && readHeaderParts(stream) < 0)
        return -1;
    // Each element reads from the shared stream where the one before it stopped, so the first
    // failure ends the read: the position of the next element is unknown.
    for (const std::unique_ptr<KzModelElement>& element : elements) {
        const int32_t result = element->read(stream, isHeader);
        if (result < 0)
            return result;
    }
    StreamReader in(stream);
    actionZones.clear();
    actionZones.resize(in.count(KzActionZone::kMinBytes));
    for (KzActionZone& zone : actionZones)
        zone.read(in);
    return in.ok() ? stream.tell() - start : -1;
}

int32_t KzModelDefault::writeHeaderParts(DataStream& stream)
{
    if (property.write(stream) < 0)
        return -1;
    StreamWriter out(stream);
    // Both counts stand together ahead of the lights; on reading, readHeaderParts takes the first
    // and readLights the second.
    out.u32(uint32_t(elements.size())).u32(uint32_t(lights.size()));
    if (!out.ok())
        return out.result();
    for (const std::unique_ptr<ModelLight>& light : lights) {
        if (light->write(stream) < 0)
            return -1;
    }
    StreamWriter links(stream);
    links.u32(uint32_t(particleLinks.size()));
    for (const ParticleLink& link : particleLinks)
        link.write(links);
    return links.ok() ? 0 : links.result();
}

int32_t KzModelDefault::write(DataStream& stream, bool isHeader)
{
    const int32_t start = stream.tell();
    if (isHeader && writeHeaderParts(stream) < 0)
        return -1;
    for (const std::unique_ptr<KzModelElement>& element : elements) {
        const int32_t result = element->write(stream, isHeader);
        if (result < 0)
            return result;
    }
    StreamWriter out(stream);
    out.u32(uint32_t(actionZones.size()));
    for (const KzActionZone& zone : actionZones)
        zone.write(out);
    return out.ok() ? stream.tell() - start : out.result();
}

void KzModelDefault::size(Vector3& out) const
{
    // Starts inverted, so that the first box replaces both corners as long as its coordinates lie
    // within 10000 of the origin.
    Vector3 low{10000.0f, 10000.0f, 10000.0f};
    Vector3 high{-10000.0f, -10000.0f, -10000.0f};
    for (const std::unique_ptr<KzModelElement>& element : elements) {
        for (const KzMesh& level : element->levels) {
            const Vector3& c = level.meshTransform.translation;
            const Vector3& h = level.bounds.halfExtents;
            // Every level counts, and of meshTransform only the translation is used. On x, a level
            // at 2 with half extent 3 and one at -1 with half extent 1 give a low of -2 and a high
            // of 5, so a size of 7.
            low = {std::min(low.x, c.x - h.x), std::min(low.y, c.y - h.y), std::min(low.z, c.z - h.z)};
            high = {std::max(high.x, c.x + h.x), std::max(high.y, c.y + h.y), std::max(high.z, c.z + h.z)};
        }
    }
    out = {high.x - low.x, high.y - low.y, high.z - low.z};
}

bool KzModelDefault::registerLights(const char* modelName)
{
    ModelLightRecords* records = services_ ? services_->lights : nullptr;
    bool ok = true;
    for (size_t i = 0; i < lights.size(); ++i) {
        // Without light records each light fails. The loop goes on after a failure, so the log
        // names all lights that could not be registered.
        if (records && records->registerLight(modelName ? modelName : "", *lights[i]))
            continue;
        Log::error("Can't load model [%s] light [%i:%s]", modelName ? modelName : "", int32_t(i),
                   lights[i]->name().c_str());
        ok = false;
    }
    return ok;
}

bool KzModelDefault::allocate(const char* modelName)
{
    // A second allocate fails without touching the buffers the model already holds.
    if (allocated) {
        Log::error(" model data already allocated. Deallocate first");
        return false;
    }
    const MeshDevice device = services_ ? services_->currentDevice() : MeshDevice{};
    bool ok = true;
    for (const std::unique_ptr<KzModelElement>& element : elements) {
        if (!element->allocate(device, modelName)) {
            Log::error("Failed allocation mesh for model [%s]", element->name.c_str());
            // A level that became a bad mesh is left out: the model draws without it.
            ok = element->drawableLevelsAllocated() && ok;
        }
    }
    if (!ok) {
        // The record stays unallocated, so nothing of the model may stay on the device.
        deallocate(1);
        return false;
    }
    allocated = true;
    return true;
}

bool KzModelDefault::deallocate(int32_t /*flag*/)
{
    // Cleared before the elements are visited, so the model counts as unallocated even if one of
    // them fails. The flag is not tested first, because a failed allocate calls this while it is
    // still false.
    allocated = false;
    bool ok = true;
    for (const std::unique_ptr<KzModelElement>& element : elements)
        ok = element->deallocate() && ok;
    return ok;
}

void KzModelDefault::dropData()
{
    for (const std::unique_ptr<KzModelElement>& element : elements) {
        // What is really freed is decided per level: one with mesh instances gives up its indices
        // but keeps its vertices.
        for (KzMesh& level : element->levels)
            level.dropData();
    }
}

bool KzModelDefault::validateTextures() const
{
    bool ok = true;
    for (const std::unique_ptr<KzModelElement>& element : elements)
        ok = element->validateTextures() && ok;
    return ok;
}

bool KzModelDefault::release(int32_t /*argument*/)
{
    // False tells the caller that a step was left out beforehand; the parts are released either
    // way.
    bool clean = true;
    if (allocated) {
        Log::error(" KzModel is allocated at this time. Can't release. Deallocate first.");
        // Despite the message, release does not stop here: it deallocates by itself and carries
        // on.
        deallocate(1);
        clean = false;
    }
    // The context is only reported, not detached. It stays set, and the base destructor logs it
    // again if nobody clears it.
    if (gameContext) {
        Log::error(" KzModel:release() -> first deattach from render context");
        clean = false;
    }
    property.clearRules();
    for (const std::unique_ptr<KzModelElement>& element : elements)
        element->release();
    elements.clear();
    // The lights let go of their textures while they still exist; clearing the list destroys them.
    for (const std::unique_ptr<ModelLight>& light : lights)
        light->releaseTextures();
    lights.clear();
    particleLinks.clear();
    actionZones.clear();
    return clean;
}

std::unique_ptr<MeshInstance> KzModelDefault::createMeshInstance(int32_t element, int32_t level)
{
    if (element < 0 || size_t(element) >= elements.size() || level < 0 || level >= KzModelElement::kLevels)
        return nullptr;
    KzMesh& mesh = elements[size_t(element)]->levels[size_t(level)];
    // Only a level with bones gets an instance; a level without them gives null, just as a bad
    // index does. The caller owns the instance, while the mesh it is built on stays with the
    // model.
    return mesh.bones.empty() ? nullptr : std::make_unique<MeshInstance>(mesh);
}

} // namespace qm
