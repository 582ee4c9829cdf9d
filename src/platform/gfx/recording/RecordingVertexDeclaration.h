/*
 * Keeps a vertex declaration's elements, taken over at construction and unchanged afterwards, as
 * an object of the recording backend.
 */
#pragma once

#include <memory>
#include <vector>

#include "platform/gfx/VertexDeclaration.h"
#include "platform/gfx/recording/RecordedObject.h"

namespace qm::gfx {

class RecordingVertexDeclaration final : public VertexDeclaration, public RecordedObject {
public:
    RecordingVertexDeclaration(std::shared_ptr<RecordingCore> core, std::string id, std::vector<VertexElement> elements)
        : RecordedObject(std::move(core), std::move(id), Accounting{}), elements_(std::move(elements))
    {
    }

    // Returns a copy, so the caller's list stays good after the declaration is gone.
    std::vector<VertexElement> elements() const override { return elements_; }

private:
    std::vector<VertexElement> elements_;
};

} // namespace qm::gfx
