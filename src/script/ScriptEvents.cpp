/*
 * Keeps one script function name per event slot, runs it for its owner and saves the names to a
 * stream. A name enters through set, is looked up by fire and goes to the host with the owner. An
 * occupied slot refuses another name until freeSlots or read empties it. The stream holds no slot
 * numbers, so write and read depend on the same array order.
 */
#include "script/ScriptEvents.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "script/ScriptHost.h"

namespace qm {
namespace {

// Indexed by S_EVENT value, so the order must match the enum: S_EVENT_ACTION is 6 and gives
// "onAction".
const char* const kSlotNames[S_EVENT_COUNT] = {
    "onMouseOver", "onMouseOut", "onMouseDown", "onMouseUp", "onMouse1Down", "onMouse1Up",
    "onAction", "onActionOver", "onActionOut", "onActionLayerOver", "onActionLayerOut",
    "onPickerOver", "onPickerOut", "onPlay", "onStop", "onRelease",
};

// The largest length the u16 prefix can hold.
constexpr size_t kStoredNameLimit = 0xffff;

} // namespace

const char* ScriptEvents::slotName(int32_t slot)
{
    return validSlot(slot) ? kSlotNames[slot] : "";
}

const std::string& ScriptEvents::get(int32_t slot) const
{
    // Static, so the returned reference stays valid after the call.
    static const std::string empty;
    return validSlot(slot) ? slots_[size_t(slot)] : empty;
}

bool ScriptEvents::set(int32_t slot, const char* name, const ScriptObjectRef& owner)
{
    const char* handler = name ? name : "";
    if (!validSlot(slot))
        return Log::scriptError("Can't set event %s::[%s].%s to [%s]", owner.className, owner.name, "", handler);
    std::string& current = slots_[size_t(slot)];
    // Tested before the empty name, so passing an empty name doesn't clear an occupied slot.
    if (!current.empty())
        return Log::scriptError("Can't set event %s::[%s].%s = [%s]: Already assigned to [%s]", owner.className,
                                owner.name, slotName(slot), handler, current.c_str());
    if (!*handler)
        return Log::scriptError("Can't set event %s::[%s].%s to [%s]", owner.className, owner.name, slotName(slot),
                                handler);
    current = handler;
    return true;
}

bool ScriptEvents::fire(ScriptHost& host, int32_t slot, const ScriptObjectRef& owner) const
{
    const std::string& handler = get(slot);
    // Comes before the owner test: a null owner is logged only when there is a handler to call.
    if (handler.empty())
        return true;
    if (!owner)
        return Log::error("Try to call NULL ptr event %s(%s NULL)", handler.c_str(), owner.className);
    return host.fireObjectEvent(handler.c_str(), owner);
}

void ScriptEvents::freeSlots()
{
    for (std::string& slot : slots_)
        slot.clear();
}

int32_t ScriptEvents::write(DataStream& stream) const
{
    StreamWriter writer(stream);
    for (const std::string& slot : slots_) {
        // Slots before the overlong one are already in the stream when this returns -1.
        if (slot.size() > kStoredNameLimit)
            return -1;
        writer.u16(uint16_t(slot.size())).bytes(slot.data(), int32_t(slot.size()));
    }
    return writer.result();
}

int32_t ScriptEvents::read(DataStream& stream)
{
    freeSlots();
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    for (std::string& slot : slots_) {
        const uint16_t length = reader.u16();
        // Checked before resizing, so a length the stream can't supply ends the read; slots read
        // so far keep their names.
        if (!reader.fits(length, 1))
            return -1;
        slot.resize(length);
        reader.bytes(slot.data(), length);
    }
    return reader.ok() ? stream.tell() - start : -1;
}

} // namespace qm
