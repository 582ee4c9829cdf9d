#pragma once

#include <cstddef>
#include <span>

namespace qm {

class Model;
class ModelElement;

// The frame's walks over a resource's instances and their drawn elements chase pointers
// through objects that live apart on the heap. Called at each step of a walk, these ask for
// the lines the coming steps read, one level of pointers a step: the objects some steps ahead,
// the arrays they point to a step later, the materials last, so that by the time the walk
// gets there the loads of several objects have overlapped instead of waiting in turn.
void prefetchVisibilityWalk(std::span<Model* const> models, size_t at);
void prefetchDrawWalk(std::span<ModelElement* const> elements, size_t at);
// The scene's walks of the updates do the same through GameObject::prefetchUpdate, which
// Model implements here.

} // namespace qm
