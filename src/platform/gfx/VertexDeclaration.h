#pragma once

#include <vector>

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/Ref.h"
#include "platform/gfx/RefCounted.h"

namespace qm::gfx {

class VertexDeclaration : public RefCounted {
public:
    // The elements it was created from, closed by declEnd().
    virtual std::vector<VertexElement> elements() const = 0;
};

} // namespace qm::gfx
