#pragma once

#include "core/math/Pose.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class StreamReader;
class StreamWriter;
class XmlNode;

enum class RigitType : uint32_t { Box = 0, Capsule = 1, Sphere = 2, Convex = 3, Mesh = 4 };

// One triangle of a mesh rigit: three vertex indices and a slot of the rigit's materials.
struct PhysicsTriangle {
    std::array<uint32_t, 3> indices{};
    uint32_t material = 0; // out of range: slot 0
    uint32_t unused = 0;
};

// One rigid part of a physics model: its shape, mass, group, bone link and flags.
class KzPhysicsRigit {
public:
    enum Flag : uint32_t {
        STATIC = 0x01,
        TRIGGER = 0x02,
        CONTROLLER = 0x04,
        SWEPT = 0x08,
        MODEL_LINK = 0x10,
        MULTIMATERIAL = 0x20,
        LOCK_PATHFIND = 0x40,
        OVERWRITE_PATHFIND = 0x80,
    };
    static constexpr uint32_t kMagic = 0xF07729A9u;
    // The fewest bytes a stored rigit header takes.
    static constexpr uint64_t kMinStoredSize = 134;

    virtual ~KzPhysicsRigit() = default;
    // A rigit of a stored type id; null for an unknown one.
    static std::unique_ptr<KzPhysicsRigit> create(uint32_t type);

    virtual RigitType type() const = 0;
    virtual const char* typeName() const = 0;
    // Capsule height or box y size; 0 for the others.
    virtual float height() const { return 0.0f; }
    virtual float radius() const { return 0.0f; }
    // The capsule's rigit-to-parent translation y; 0 for the others.
    virtual float verticalOffset() const { return 0.0f; }

    // Magic, type id and the header part; false when the stream runs short.
    bool readHeader(StreamReader& in);
    void writeHeader(StreamWriter& out) const;
    // The vertices and triangles of the data file.
    bool readData(StreamReader& in);
    void writeData(StreamWriter& out) const;
    void writeXml(XmlNode& parent) const;

    bool has(uint32_t flag) const { return (flags & flag) != 0; }
    // The material name of a triangle's slot (out of range: slot 0); empty without materials.
    const std::string& materialOfSlot(uint32_t slot) const;

    uint32_t flags = 0;
    std::string id;   // at most 127 characters
    std::string bone; // empty for none
    std::vector<std::string> materials;
    std::vector<Vector3> vertices;
    std::vector<PhysicsTriangle> triangles;
    Pose rigitToParent;
    Pose modelFromRigit;
    int32_t group = 4;
    float mass = 0.0f;
    float linearDamping = 0.0f;
    float angularDamping = 0.0f;
    float maxAngularVelocity = 0.0f;

protected:
    virtual void readTypePart(StreamReader&) {}
    virtual void writeTypePart(StreamWriter&) const {}
    virtual void writeTypeXml(XmlNode&) const {}
};

} // namespace qm
