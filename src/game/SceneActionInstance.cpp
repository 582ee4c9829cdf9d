/*
 * Keeps a scene's current screen by name and resolves it through the scene's resource record
 * whenever it is needed. A hit test goes from the name to the loaded resource, then to the screen
 * and its actions. Pushing and popping register this object with the record as a user, and the
 * saved state carries the name, the flags and the cursor values.
 */
#include "game/SceneActionInstance.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/ScreenActionContext.h"

namespace qm {

SceneActionInstance::SceneActionInstance(Scene& scene, KzSceneActionData::Record* record,
                                         ScreenActionContext* context)
    : scene_(scene), record_(record), context_(context)
{
}

const char* SceneActionInstance::resourceUserName() const
{
    return record_ ? record_->name() : "";
}

bool SceneActionInstance::push()
{
    // Without a record there is nothing to register with, which counts as success. When the record
    // refuses, the flags stay as they were.
    const bool registered = !record_ || record_->pushReference(*this);
    if (registered)
        flags_ |= kPushed;
    return registered;
}

bool SceneActionInstance::pop()
{
    const bool removed = !record_ || record_->popReference(*this);
    flags_ &= ~kPushed;
    return removed;
}

KzSceneActionData* SceneActionInstance::data() const
{
    if (!record_)
        return nullptr;
    ResourceEntry<KzSceneActionData>& entry = record_->entry();
    // Loads on first use. An entry marked unavailable is not retried, so repeated calls return
    // null without another load.
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.has(ResourceEntryBase::UNAVAILABLE))
        entry.loadHeader(nullptr);
    return entry.has(ResourceEntryBase::HEADER_LOADED) ? entry.data() : nullptr;
}

ActionScreen* SceneActionInstance::screen() const
{
    if (screen_.empty())
        return nullptr;
    KzSceneActionData* actions = data();
    if (!actions) {
        Log::error("Can't load screen data source");
        return nullptr;
    }
    // Looked up by name on each call, so no screen pointer is kept that could outlive the
    // resource's data.
    ActionScreen* found = actions->screen(screen_);
    if (!found)
        Log::error("Current selected screen is invalid: Maybe screens structure changed?");
    return found;
}

bool SceneActionInstance::selectScreen(const char* name)
{
    if (!name) {
        screen_.clear();
        return true;
    }
    KzSceneActionData* actions = data();
    if (!actions)
        return Log::error("Can't load screen data source");
    const ActionScreen* found = actions->screen(name);
    if (!found)
        return Log::error("Can't select screen [%s]: screen with specified name NOT exist", name);
    // The name is stored before the context is told of the switch, so the context already sees the
    // new screen. A failed selection returns earlier and keeps the old one.
    screen_ = found->name;
    if (context_)
        context_->onScreenSwitched();
    return true;
}

int32_t SceneActionInstance::hitTest(int32_t x, int32_t y) const
{
    const ActionScreen* current = screen();
    if (!current || !context_)
        return -1;
    return ScreenAction::hitTest(x, *current, y, *context_);
}

int32_t SceneActionInstance::writeState(DataStream& stream) const
{
    StreamWriter out(stream);
    // The second value goes out before the first; readState takes them in the same order, so the
    // two must change together.
    out.shortLengthString(screen_, ActionScreen::kNameLimit).u32(flags_).i32(cursor_).i32(second_).i32(first_);
    return out.result();
}

// The pushed bit stays what it is: it tells whether the record holds this instance.
int32_t SceneActionInstance::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    std::string name = in.shortLengthString(ActionScreen::kNameLimit);
    const uint32_t flags = in.u32();
    const int32_t cursor = in.i32();
    const int32_t second = in.i32();
    const int32_t first = in.i32();
    // Everything is read into locals first, so a short or bad stream leaves the instance
    // unchanged.
    if (in.failed())
        return -1;
    screen_ = std::move(name);
    // The saved pushed bit is dropped in favour of the present one: saved flags 6 (pushed and
    // show) read into an instance that is not pushed give 4.
    setFlags(flags);
    cursor_ = cursor;
    second_ = second;
    first_ = first;
    return stream.tell() - start;
}

} // namespace qm
