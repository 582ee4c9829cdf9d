#pragma once

#include <vector>

#include "platform/gfx/DrawTypes.h"

namespace qm::gfx {

class VertexDeclaration {
public:
    virtual ~VertexDeclaration() = default;
    // The elements it was created from, closed by declEnd().
    virtual std::vector<VertexElement> elements() const = 0;
};

} // namespace qm::gfx
