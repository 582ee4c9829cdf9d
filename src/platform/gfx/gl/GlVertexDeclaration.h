/*
 * Keeps a vertex declaration's elements in the order given: elements() returns a copy, list() a
 * reference that lasts as long as the declaration.
 */
#pragma once

#include <vector>

#include "platform/gfx/VertexDeclaration.h"

namespace qm::gfx {

class GlVertexDeclaration final : public VertexDeclaration {
public:
    explicit GlVertexDeclaration(std::vector<VertexElement> elements) : elements_(std::move(elements)) {}

    std::vector<VertexElement> elements() const override { return elements_; }
    const std::vector<VertexElement>& list() const { return elements_; }

private:
    std::vector<VertexElement> elements_;
};

} // namespace qm::gfx
