/*
 * Passes the resource calls on to the model held by the record. Without a model, reading and
 * allocating fail and the other calls do nothing. The factory pointer is shared by all records, is
 * not owned here and must be set before a header is read.
 */
#include "model/KzModelData.h"

#include "model/ModelFactory.h"
#include "model/ModelHeader.h"

namespace qm {
namespace {

const ModelFactory* gFactory = nullptr;

} // namespace

void KzModelData::setFactory(const ModelFactory* factory)
{
    gFactory = factory;
}

const ModelFactory* KzModelData::factory()
{
    return gFactory;
}

int32_t KzModelData::readHeader(DataStream& stream, ResourceEntry<KzModelData>& entry)
{
    if (!gFactory)
        return -1;
    // The entry receives the data only after the header was read, so a failed read leaves it as it
    // was.
    auto data = std::make_unique<KzModelData>();
    const int32_t result = readModelHeader(stream, *gFactory, data->model, entry.name());
    if (result < 0)
        return result;
    entry.setData(std::move(data));
    return result;
}

int32_t KzModelData::readData(DataStream& stream, const char* name)
{
    return model ? model->read(stream, false, name) : -1;
}

bool KzModelData::allocate(const char* name)
{
    return model && model->allocate(name);
}

void KzModelData::deallocate()
{
    if (model) {
        model->deallocate(1);
        model->forgetAllocation();
    }
}

void KzModelData::freeData()
{
    if (model)
        model->dropData();
}

void KzModelData::releaseObjects()
{
    if (model)
        model->release(0);
}

} // namespace qm
