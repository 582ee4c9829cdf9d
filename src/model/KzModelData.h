#pragma once

#include "model/KzModel.h"
#include "resources/manager/ResourceEntry.h"

#include <cstdint>
#include <memory>

namespace qm {

class DataStream;
class ModelFactory;

// One model resource record's data: the model its header made, driven by the resource
// template through the model's own operations.
struct KzModelData {
    std::unique_ptr<KzModel> model;

    // The factory headers are read with; set by the model data manager that owns it.
    static void setFactory(const ModelFactory* factory);
    static const ModelFactory* factory();

    static int32_t readHeader(DataStream& stream, ResourceEntry<KzModelData>& entry);
    int32_t readData(DataStream& stream, const char* name);
    bool allocate(const char* name);
    void deallocate();
    void freeData();
    void releaseObjects();
};

} // namespace qm
