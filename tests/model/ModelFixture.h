/*
 * Builds small models in memory for tests, with no tool or stream involved. twoElementModel calls
 * fillLevel for each level of two elements, then moves one level and adds a zone.
 */
#pragma once

#include "model/KzModelDefault.h"
#include "model/KzMeshStream.h"

#include <memory>

namespace qm::test {

// A level with one subset of `vertices` vertices of the kind and one triangle per three
// indices 0, 1, 2, ...; bones named as given (none: no bone table).
inline void fillLevel(KzMesh& level, int32_t kind, uint32_t vertices, uint32_t indexCount,
                      std::initializer_list<const char*> bones = {})
{
    // Subsets, streams, indices and bones are appended, so a level should be filled once.
    MeshSubset subset;
    subset.vertexCount = vertices;
    subset.indexCount = indexCount;
    subset.primitiveCount = indexCount / 3;
    level.subsets.push_back(subset);
    level.streams.push_back(KzMeshStream::create(kind, vertices));
    // Indices wrap at the vertex count, and 0 vertices give index 0 instead of a division by zero.
    for (uint32_t i = 0; i < indexCount; ++i)
        level.indices.push_back(vertices ? i % vertices : 0);
    // Slots start at 1 because 0 stands for a bone without a palette place.
    uint32_t slot = 1;
    for (const char* name : bones) {
        MeshBone bone;
        bone.name = name;
        bone.paletteSlot = slot++;
        level.bones.push_back(bone);
    }
    level.meshFlags = KzMesh::kDataInMemory;
}

inline std::unique_ptr<KzModelDefault> twoElementModel(const ModelServices* services = nullptr)
{
    auto model = std::make_unique<KzModelDefault>(services);
    for (const char* name : {"body", "door_hide"}) {
        auto element = std::make_unique<KzModelElement>();
        element->name = name;
        for (KzMesh& level : element->levels)
            fillLevel(level, 0, 3, 3, {"root"});
        model->elements.push_back(std::move(element));
    }
    // Just this level leaves the origin, so tests of position and size can tell it from the
    // others.
    model->elements[0]->levels[0].meshTransform.translation = {1.0f, 2.0f, 3.0f};
    model->elements[0]->levels[0].bounds.halfExtents = {1.0f, 1.0f, 1.0f};
    KzActionZone zone;
    zone.name = "open";
    zone.bone = "hinge";
    model->actionZones.push_back(zone);
    return model;
}

} // namespace qm::test
