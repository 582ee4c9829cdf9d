#pragma once

#include "render/ObjectContext.h"

#include <cstdint>
#include <vector>

namespace qm {

class ModelElement;

// The render-list context of one model resource. Until model instances exist it holds the
// elements of its instances that are drawn this frame, and those flagged for the rain map.
class ModelContext : public ObjectContext {
public:
    int32_t kind() const override { return 1; }
    bool isActive() override { return !elements.empty(); }
    // Mode 1: the depth pass of every element; mode 2: the instances' own passes (none yet);
    // mode 0: every material's level, answering the smallest later level asked for, else -1
    // when some element answered a negative value other than -2, else 0.
    int32_t render(int32_t pass, int32_t level, int32_t mode) override;
    int32_t renderRainMap(int32_t pass, int32_t level, float originX, float originZ, int32_t value) override;

    std::vector<ModelElement*> elements;
    std::vector<ModelElement*> rainMapElements;
};

} // namespace qm
