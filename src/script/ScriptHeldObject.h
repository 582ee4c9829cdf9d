#pragma once

#include "objects/GameObject.h"
#include "script/ScriptReferable.h"

#include <string_view>

namespace qm {

// Base of the engine objects scripts hold by a handle of their own (models, sprites,
// lights, particles, dialogs): retiring the object refuses those handles with its id.
template <class T>
class ScriptHeldObject : public GameObject, public ScriptReferable<T> {
public:
    void retire() override
    {
        this->releaseScriptHandle();
        GameObject::retire();
    }

protected:
    explicit ScriptHeldObject(std::string_view name) : GameObject(name) {}
};

} // namespace qm
