/*
 * Keeps a screen's actions in a vector sorted by name and moves them to and from a stream. Lookup
 * and insertion share one binary search, so the byte-wise order must hold at all times; insert()
 * and read() keep it, and code that changes the public vector or a name directly has to do the
 * same.
 */
#include "game/ActionScreen.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

#include <algorithm>

namespace qm {

namespace {

// Gives the first action whose name is not less than the key: the match if there is one, otherwise
// the place to insert at. It is a template so that const and mutable lists both work.
template <class List>
auto placeOf(List& actions, std::string_view name)
{
    return std::lower_bound(actions.begin(), actions.end(), name,
                            [](const ScreenAction& a, std::string_view key) { return std::string_view(a.name) < key; });
}

} // namespace

int32_t ActionScreen::find(std::string_view key) const
{
    const auto place = placeOf(actions, key);
    return place != actions.end() && place->name == key ? int32_t(place - actions.begin()) : -1;
}

// The pointer goes into the vector, so it must not be kept across an insert() or read().
ScreenAction* ActionScreen::action(std::string_view key)
{
    const int32_t index = find(key);
    return index >= 0 ? &actions[size_t(index)] : nullptr;
}

int32_t ActionScreen::insert(ScreenAction action)
{
    const auto place = placeOf(actions, action.name);
    if (place != actions.end() && place->name == action.name)
        return -1;
    // Taken before the insertion, which may reallocate the vector and invalidate the iterator.
    const auto index = place - actions.begin();
    actions.insert(place, std::move(action));
    return int32_t(index);
}

int32_t ActionScreen::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.shortLengthString(name, kNameLimit).u32(uint32_t(actions.size()));
    int32_t total = out.result();
    // The total starts as the header's result and grows by each action's bytes; the first negative
    // result ends the loop and is returned unchanged.
    for (size_t i = 0; i < actions.size() && total >= 0; ++i) {
        const int32_t written = actions[i].write(stream);
        total = written < 0 ? written : total + written;
    }
    return total;
}

int32_t ActionScreen::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    std::string text = in.shortLengthString(kNameLimit);
    const uint32_t count = in.count(ScreenAction::kRecordBytes);
    if (in.failed())
        return -1;
    // Filled aside and moved in only when every action was read, so a failure leaves the name and
    // actions untouched, though the stream has advanced.
    std::vector<ScreenAction> list(count);
    for (ScreenAction& action : list)
        if (action.read(stream) < 0)
            return -1;
    name = std::move(text);
    actions = std::move(list);
    // Lookups search by name: a file out of order is put in order rather than misread.
    const auto byName = [](const ScreenAction& a, const ScreenAction& b) { return a.name < b.name; };
    if (!std::is_sorted(actions.begin(), actions.end(), byName))
        std::stable_sort(actions.begin(), actions.end(), byName);
    return stream.tell() - start;
}

} // namespace qm
