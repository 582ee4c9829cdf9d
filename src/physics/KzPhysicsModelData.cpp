/*
 * Loads and saves a physics model as two streams: a header with the rigit and joint records, and a
 * data stream with the rigits' geometry. The header must be read first, because the data stream
 * holds no rigit count and is matched to the rigits by their order. The model owns both lists, and
 * the allocation state only serves to report a model destroyed or released too early.
 */
#include "physics/KzPhysicsModelData.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/xml/XmlNode.h"

namespace qm {

KzPhysicsModelData::~KzPhysicsModelData()
{
    if (state_ != 0)
        Log::error("Deallocate physics model before releasing");
    // The null name keeps release from logging the same complaint a second time.
    release(nullptr);
}

// Clears both lists even when it has logged the error, and leaves the allocation state as it was.
void KzPhysicsModelData::release(const char* name)
{
    if (state_ != 0 && name)
        Log::error("Deallocate physics model [%s] before releasing", name);
    rigits.clear();
    joints.clear();
}

// The entry receives the object only after a complete read, so on failure the partial model is
// freed here and the entry is not touched.
int32_t KzPhysicsModelData::readHeader(DataStream& stream, ResourceEntry<KzPhysicsModelData>& entry)
{
    auto data = std::make_unique<KzPhysicsModelData>();
    const int32_t result = data->readHeaderRecords(stream);
    if (result < 0)
        return result;
    entry.setData(std::move(data));
    return result;
}

int32_t KzPhysicsModelData::readHeaderRecords(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    if (!readRigits(in) || !readJoints(in))
        return -1;
    return stream.tell() - start;
}

// Records are appended without clearing, so this expects an empty model. A count of 0 is valid and
// gives no rigits.
bool KzPhysicsModelData::readRigits(StreamReader& in)
{
    if (in.remaining() < 4)
        return Log::resourceError(" Cant read actor count for physic model");
    const uint32_t count = in.count(KzPhysicsRigit::kMinStoredSize);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        if (in.u32() != KzPhysicsRigit::kMagic)
            return false;
        const uint32_t type = in.u32();
        std::unique_ptr<KzPhysicsRigit> rigit = KzPhysicsRigit::create(type);
        if (!rigit)
            return Log::resourceError(" Invalid physics rigit type %i.", int32_t(type));
        if (!rigit->readHeader(in))
            return false;
        rigits.push_back(std::move(rigit));
    }
    return in.ok();
}

bool KzPhysicsModelData::readJoints(StreamReader& in)
{
    if (in.remaining() < 4)
        return Log::resourceError(" Cant read joints count for physic model");
    // 101 is the smallest joint record: magic, type id and flags take 12 bytes, the two sides 80
    // and the breaking limits 8, which leaves one for the name.
    const uint32_t count = in.count(KzPhysicsDataJoint::kMinStoredSize);
    for (uint32_t i = 0; i < count && in.ok(); ++i) {
        if (in.u32() != KzPhysicsDataJoint::kMagic)
            return false;
        const uint32_t type = in.u32();
        std::unique_ptr<KzPhysicsDataJoint> joint = KzPhysicsDataJoint::create(type);
        if (!joint)
            return Log::resourceError(" Invalid physics joint type %i.", int32_t(type));
        if (!joint->read(in))
            return false;
        joints.push_back(std::move(joint));
    }
    return in.ok();
}

// A failure stops at once with -1, leaving the earlier rigits with their new geometry.
int32_t KzPhysicsModelData::readData(DataStream& stream, const char*)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    for (const std::unique_ptr<KzPhysicsRigit>& rigit : rigits) {
        if (!rigit->readData(in))
            return -1;
    }
    return stream.tell() - start;
}

// Rigits are written in list order because joints refer to them by index; reordering the list
// would attach joints to the wrong parts.
int32_t KzPhysicsModelData::writeHeader(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(uint32_t(rigits.size()));
    for (const std::unique_ptr<KzPhysicsRigit>& rigit : rigits)
        rigit->writeHeader(out);
    out.u32(uint32_t(joints.size()));
    for (const std::unique_ptr<KzPhysicsDataJoint>& joint : joints)
        joint->write(out);
    return out.result();
}

int32_t KzPhysicsModelData::writeData(DataStream& stream) const
{
    StreamWriter out(stream);
    for (const std::unique_ptr<KzPhysicsRigit>& rigit : rigits)
        rigit->writeData(out);
    return out.result();
}

void KzPhysicsModelData::writeXml(XmlNode& parent) const
{
    for (const std::unique_ptr<KzPhysicsRigit>& rigit : rigits)
        rigit->writeXml(parent);
    for (const std::unique_ptr<KzPhysicsDataJoint>& joint : joints)
        joint->writeXml(parent);
}

} // namespace qm
