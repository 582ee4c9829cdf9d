/*
 * Loads, saves and searches the named action screens of a scene and creates the instance that
 * works on them. A load goes from readHeader through readFromStream to read, and the entry gets
 * the data only if all of it succeeded. find, screen and insert share one binary search, so the
 * screens must stay in byte order of their names. read restores that order and insert keeps it;
 * code that changes the public list directly has to keep it too.
 */
#include "game/KzSceneActionData.h"

#include "core/log/Log.h"
#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/SceneActionInstance.h"

#include <algorithm>

namespace qm {

namespace {

// Gives the first screen whose name is not less than the key: the match if there is one, otherwise
// the place to insert it. The list type is a parameter so that a const list gives a const iterator
// and a mutable one an iterator insert can use.
template <class List>
auto placeOf(List& screens, std::string_view name)
{
    return std::lower_bound(screens.begin(), screens.end(), name,
                            [](const ActionScreen& s, std::string_view key) { return std::string_view(s.name) < key; });
}

} // namespace

int32_t KzSceneActionData::readHeader(DataStream& stream, ResourceEntry<KzSceneActionData>& entry)
{
    std::unique_ptr<KzSceneActionData> data;
    const int32_t result = readFromStream(stream, data);
    if (result >= 0)
        entry.setData(std::move(data));
    return result;
}

int32_t KzSceneActionData::readFromStream(DataStream& stream, std::unique_ptr<KzSceneActionData>& out)
{
    auto data = std::make_unique<KzSceneActionData>();
    const int32_t result = data->read(stream);
    if (result >= 0)
        out = std::move(data);
    return result;
}

int32_t KzSceneActionData::read(DataStream& stream)
{
    screens.clear();
    const int32_t start = stream.tell();
    StreamReader in(stream);
    const uint32_t count = in.count(ActionScreen::kRecordBytes);
    if (in.failed())
        return -1;
    // Built aside and moved in only after each screen was read, so an early return cannot leave a
    // partly filled list.
    std::vector<ActionScreen> list(count);
    for (ActionScreen& screen : list)
        if (screen.read(stream) < 0)
            return -1;
    screens = std::move(list);
    const auto byName = [](const ActionScreen& a, const ActionScreen& b) { return a.name < b.name; };
    // A list already in order skips the sort. Equal names keep their stored order, and find
    // answers the first of them.
    if (!std::is_sorted(screens.begin(), screens.end(), byName))
        std::stable_sort(screens.begin(), screens.end(), byName);
    return stream.tell() - start;
}

int32_t KzSceneActionData::write(DataStream& stream) const
{
    StreamWriter out(stream);
    out.u32(uint32_t(screens.size()));
    int32_t total = out.result();
    for (size_t i = 0; i < screens.size() && total >= 0; ++i) {
        const int32_t written = screens[i].write(stream);
        // total holds either the bytes so far or the first negative result, which also ends the
        // loop: 4 bytes for the count and screens of 100 and 60 bytes give 164.
        total = written < 0 ? written : total + written;
    }
    return total;
}

std::unique_ptr<SceneActionInstance> KzSceneActionData::createInstance(Record& record, Scene& scene,
                                                                       ScreenActionContext* context)
{
    if (record.entry().has(ResourceEntryBase::UNAVAILABLE))
        Log::error("Can't create screen actions resources [%s]", record.name());
    return std::make_unique<SceneActionInstance>(scene, &record, context);
}

int32_t KzSceneActionData::find(std::string_view key) const
{
    const auto place = placeOf(screens, key);
    return place != screens.end() && place->name == key ? int32_t(place - screens.begin()) : -1;
}

ActionScreen* KzSceneActionData::screen(std::string_view key)
{
    const int32_t index = find(key);
    // Points into the vector, so a later insert or read can invalidate it.
    return index >= 0 ? &screens[size_t(index)] : nullptr;
}

int32_t KzSceneActionData::insert(ActionScreen screen)
{
    const auto place = placeOf(screens, screen.name);
    if (place != screens.end() && place->name == screen.name)
        return -1;
    // Taken before the insertion, which may move the storage and invalidate place.
    const auto index = place - screens.begin();
    screens.insert(place, std::move(screen));
    return int32_t(index);
}

} // namespace qm
