#pragma once

#include "render/texture/DXTextureHandler.h"

namespace qm {

// A texture made from the ".dds" file of its name in the data packages.
class DXPackedTextureHandler : public DXTextureHandler {
public:
    explicit DXPackedTextureHandler(const char* name) { setName(name); }

    void prepare() override;
    uint32_t kindId() const override { return kPacked; }
    bool allocate() override;
};

} // namespace qm
