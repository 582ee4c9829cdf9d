#pragma once

#include "model/KzModel.h"
#include "pathgrid/KzGridData.h"

#include <string>

namespace qm {

// A model resource of kind 2: its header part is a walk grid body. The engine registers
// it with the model factory; it has no device objects.
class KzModelGrid final : public KzModel {
public:
    uint32_t kind() const override { return KIND_GRID; }
    // Empties the grid; with a non-zero argument (a name given) the release is logged
    // under the name the grid was read with, when the resource log is on.
    bool release(int32_t argument) override;
    int32_t read(DataStream& stream, bool isHeader, const char* modelName) override;
    int32_t write(DataStream& stream, bool isHeader) override;

    KzGridData grid;

private:
    std::string name_;
};

} // namespace qm
