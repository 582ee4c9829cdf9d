/*
 * Ties an object's lifetime to its slot in the repository and gives the base answers for objects
 * without a world pose or bones, which log an error and fail.
 */
#include "objects/GameObject.h"

#include "core/text/FixedText.h"
#include "objects/ObjectRepository.h"

#include <cstdarg>
#include <cstdio>

namespace qm {

namespace {

constexpr size_t kErrorSize = 2048;
constexpr const char* kBrokenIndex = "Memory broken in GameObject index access";

} // namespace

GameObject::GameObject(std::string_view name)
{
    // Remembered, so that the id goes back to the repository it came from even if another is
    // current by then.
    repository_ = &ObjectRepository::current();
    repository_->acquireId(*this);
    name_ = fixedText(name);
}

GameObject::~GameObject()
{
    retireId();
}

void GameObject::retireId()
{
    // The id is 0 once released, so retiring an object and then destroying it releases the slot
    // once.
    if (repository_ && id_ != 0)
        repository_->releaseId(*this);
}

bool GameObject::error(const GameObject* object, const char* format, ...)
{
    char text[kErrorSize] = {};
    va_list args;
    va_start(args, format);
    // Longer text is cut to 2047 characters and stays terminated.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return Log::systemError("Game object error [%s]: %s", object ? object->displayName() : "NULL", text);
}

bool GameObject::worldMatrix(Pose&)
{
    return error(this, "object [%s] not support world position property", displayName());
}

bool GameObject::boneWorldMatrix(int32_t, Pose&)
{
    return error(this, "object [%s] not support world BONE position property", displayName());
}

int32_t GameObject::boneIndex(const char* bone)
{
    error(this, "object [%s] not support BONE link property. Can't link to bone [%s]", displayName(), bone);
    return -1;
}

int32_t objectId(const GameObject* object)
{
    if (!object) {
        GameObject::error(nullptr, "%s", kBrokenIndex);
        return 0;
    }
    return object->id();
}

} // namespace qm
