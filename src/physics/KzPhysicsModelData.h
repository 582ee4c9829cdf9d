#pragma once

#include "physics/KzPhysicsDataJoint.h"
#include "physics/KzPhysicsRigit.h"
#include "resources/manager/KzResourceManager.h"

#include <memory>
#include <vector>

namespace qm {

class DataStream;
class XmlNode;

// The shared description of one physics model: its rigits (header ".fh4", geometry
// ".fkz") and the joints between them.
class KzPhysicsModelData {
public:
    KzPhysicsModelData() = default;
    ~KzPhysicsModelData();
    KzPhysicsModelData(const KzPhysicsModelData&) = delete;
    KzPhysicsModelData& operator=(const KzPhysicsModelData&) = delete;

    // The resource entry's readers: header into a new object set on the entry, then data.
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzPhysicsModelData>& entry);
    int32_t readData(DataStream& stream, const char* name);
    bool allocate(const char*)
    {
        state_ = 1;
        return true;
    }
    void deallocate() { state_ = 0; }
    // Deletes every rigit and joint.
    void releaseObjects() { release(nullptr); }
    void release(const char* name);

    // The header alone, for tools and tests: bytes read, -1 on a wrong magic or short file.
    int32_t readHeaderRecords(DataStream& stream);
    int32_t writeHeader(DataStream& stream) const;
    int32_t writeData(DataStream& stream) const;
    void writeXml(XmlNode& parent) const;

    bool allocated() const { return state_ != 0; }
    std::vector<std::unique_ptr<KzPhysicsRigit>> rigits;
    std::vector<std::unique_ptr<KzPhysicsDataJoint>> joints;

private:
    bool readRigits(StreamReader& in);
    bool readJoints(StreamReader& in);

    uint32_t state_ = 0;
};

using PhysicsModelDataManager = KzResourceManager<KzPhysicsModelData, 17, 17>;
using PhysicsModelDataRecord = ResourceRecord<KzPhysicsModelData>;

} // namespace qm
