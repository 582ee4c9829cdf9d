/*
 * Reads rigits and joints from text, one statement a line, into a KzPhysicsModelData. Each line is
 * dispatched by its first word: a rigit or joint line builds a whole object with its options,
 * while vertex and triangle lines add to the last rigit made. The word tables double as the
 * numbering of types and flag bits. Bounds are tested only after the last line, when the rigits
 * have all their vertices.
 */
#include "PhysicsText.h"

#include <sstream>
#include <vector>

#include "physics/KzPhysicsDataJointTypes.h"
#include "physics/KzPhysicsModelData.h"
#include "physics/KzPhysicsRigitTypes.h"
#include "physics/RigitBounds.h"

namespace qm::mkdata {

namespace {

// The position in the list is the type number handed to create, so the order is part of the data:
// sphere is 2.
constexpr const char* kRigitTypes[] = {"box", "capsule", "sphere", "convex", "mesh"};
// The position is the bit number: swept at 3 sets 1 << 3, which is 8.
constexpr const char* kRigitFlags[] = {
    "static", "trigger", "controller", "swept", "modelLink", "multimaterial", "lock-pathfind", "overwrite-pathfind",
};
constexpr const char* kJointTypes[] = {
    "spherical", "revolute", "prismatic", "cylindrical", "fixed", "distance", "pointplane", "pointline", "pulley",
};
constexpr const char* kJointFlags[] = {
    "limit", "spring", "motor", "twistlimit", "swinglimit", "twistspring", "swingspring", "breakable",
    "collision", "projection", "mindistance", "maxdistance",
};

template <size_t N>
int indexOf(const char* const (&names)[N], const std::string& word)
{
    for (size_t i = 0; i < N; ++i) {
        if (word == names[i])
            return int(i);
    }
    return -1;
}

// Adds the bits of a comma-separated list to those already set; static,swept gives 1 | 8 = 9. The
// callers pass a single word, so the list can hold no blanks. An unknown name is refused.
template <size_t N>
bool readFlags(const char* const (&names)[N], const std::string& list, uint32_t& flags)
{
    std::stringstream words(list);
    std::string word;
    while (std::getline(words, word, ',')) {
        const int bit = indexOf(names, word);
        if (bit < 0)
            return false;
        flags |= 1u << bit;
    }
    return true;
}

bool readVector(std::istringstream& in, Vector3& v)
{
    return static_cast<bool>(in >> v.x >> v.y >> v.z);
}

// Relies on type() telling the real class, since the casts are unchecked. Convex and mesh rigits
// take no sizes; their shape comes from the vertex and triangle lines that follow.
bool readTypeSizes(std::istringstream& in, KzPhysicsRigit& rigit)
{
    switch (rigit.type()) {
    case RigitType::Box: return readVector(in, static_cast<KzPhysicsRigit_BOX&>(rigit).size);
    case RigitType::Capsule: {
        auto& capsule = static_cast<KzPhysicsRigit_CAPSULE&>(rigit);
        return static_cast<bool>(in >> capsule.capsuleHeight >> capsule.capsuleRadius);
    }
    case RigitType::Sphere: return static_cast<bool>(in >> static_cast<KzPhysicsRigit_SPHERE&>(rigit).sphereRadius);
    default: return true;
    }
}

bool readRigitOption(std::istringstream& in, const std::string& key, KzPhysicsRigit& rigit)
{
    if (key == "at")
        return readVector(in, rigit.rigitToParent.translation);
    if (key == "group")
        return static_cast<bool>(in >> rigit.group);
    if (key == "mass")
        return static_cast<bool>(in >> rigit.mass);
    if (key == "damping")
        return static_cast<bool>(in >> rigit.linearDamping >> rigit.angularDamping);
    if (key == "maxspin")
        return static_cast<bool>(in >> rigit.maxAngularVelocity);
    // The keys above read numbers; the ones below take exactly one word, read here once for all.
    std::string value;
    if (!(in >> value))
        return false;
    if (key == "bone")
        rigit.bone = value;
    else if (key == "material")
        rigit.materials.push_back(value);
    else if (key == "flags")
        return readFlags(kRigitFlags, value, rigit.flags);
    else
        return false;
    return true;
}

// The sizes must stand straight after the id, before the options. The rigit joins the data only
// once the whole line was read, so a bad line leaves no half-filled entry.
bool readRigit(std::istringstream& in, KzPhysicsModelData& data)
{
    std::string type, id;
    if (!(in >> type >> id))
        return false;
    const int typeId = indexOf(kRigitTypes, type);
    std::unique_ptr<KzPhysicsRigit> rigit = typeId < 0 ? nullptr : KzPhysicsRigit::create(uint32_t(typeId));
    if (!rigit || !readTypeSizes(in, *rigit))
        return false;
    rigit->id = id;
    std::string key;
    while (in >> key) {
        if (!readRigitOption(in, key, *rigit))
            return false;
    }
    data.rigits.push_back(std::move(rigit));
    return true;
}

bool readJointOption(std::istringstream& in, const std::string& key, KzPhysicsDataJoint& joint)
{
    if (key == "anchor0")
        return readVector(in, joint.actors[0].anchor);
    if (key == "anchor1")
        return readVector(in, joint.actors[1].anchor);
    if (key == "axis") {
        Vector3 axis;
        if (!readVector(in, axis))
            return false;
        // Both actors share one axis, while each has its own anchor.
        joint.actors[0].axis = joint.actors[1].axis = axis;
        return true;
    }
    if (key == "limits")
        return static_cast<bool>(in >> joint.maxForce >> joint.maxTorque);
    std::string value;
    return key == "flags" && (in >> value) && readFlags(kJointFlags, value, joint.flags);
}

bool readJoint(std::istringstream& in, KzPhysicsModelData& data)
{
    std::string type, id;
    int32_t first = 0, second = 0;
    if (!(in >> type >> id >> first >> second))
        return false;
    const int typeId = indexOf(kJointTypes, type);
    std::unique_ptr<KzPhysicsDataJoint> joint = typeId < 0 ? nullptr : KzPhysicsDataJoint::create(uint32_t(typeId));
    if (!joint)
        return false;
    joint->id = id;
    joint->actors[0].element = first;
    joint->actors[1].element = second;
    std::string key;
    while (in >> key) {
        if (!readJointOption(in, key, *joint))
            return false;
    }
    data.joints.push_back(std::move(joint));
    return true;
}

bool readLine(const std::string& word, std::istringstream& in, KzPhysicsModelData& data)
{
    if (word == "rigit")
        return readRigit(in, data);
    if (word == "joint")
        return readJoint(in, data);
    // What follows extends a rigit, so one must have been read before.
    if (data.rigits.empty())
        return false;
    KzPhysicsRigit& rigit = *data.rigits.back();
    if (word == "vertex") {
        Vector3 v;
        if (!readVector(in, v))
            return false;
        rigit.vertices.push_back(v);
        return true;
    }
    if (word == "triangle") {
        PhysicsTriangle t;
        // The material slot read after the indices is optional: its result is not tested, and a
        // line that ends after three indices keeps the slot's default.
        if (!(in >> t.indices[0] >> t.indices[1] >> t.indices[2]))
            return false;
        in >> t.material;
        rigit.triangles.push_back(t);
        return true;
    }
    return false;
}

} // namespace

bool buildPhysicsModel(const std::string& text, KzPhysicsModelData& data, std::string& error)
{
    std::istringstream lines(text);
    std::string line;
    // Line number of each rigit, in step with data.rigits; this pairing needs data to hold no
    // rigits on entry.
    std::vector<int> rigitLines;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        std::string word;
        if (!(in >> word))
            continue;
        if (!readLine(word, in, data)) {
            error = "line " + std::to_string(number) + ": can't read [" + line + "]";
            return false;
        }
        if (word == "rigit")
            rigitLines.push_back(number);
    }
    // What the engine would refuse to build, unscaled at the rigit's own place.
    for (size_t i = 0; i < data.rigits.size(); ++i) {
        const KzPhysicsRigit& rigit = *data.rigits[i];
        // A returned text says what is out of bounds, and null means the rigit fits. The message
        // names the line of the rigit itself, even when one of its vertex lines holds the value.
        if (const char* what = rigitOutOfBounds(rigit, {1, 1, 1}, rigit.rigitToParent)) {
            error = "line " + std::to_string(rigitLines[i]) + ": rigit [" + rigit.id + "] " + what + " out of bounds";
            return false;
        }
    }
    return true;
}

} // namespace qm::mkdata
