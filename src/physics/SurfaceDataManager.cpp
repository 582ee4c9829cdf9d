/*
 * Keeps physics surfaces in one vector sorted by name and fills it on demand. On a miss, get has
 * load read the record from the packages and insert file it, so later requests are served from
 * memory. Each record has its own allocation, so a pointer from get stays good while others are
 * added, until clear. Compiling checks and packs a source text but writes no output.
 */
#include "physics/SurfaceDataManager.h"

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/RecordNames.h"
#include "physics/SurfaceSource.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceKinds.h"

#include <algorithm>

namespace qm {

namespace {

// Compares a record with a bare name for lower_bound. Both find and insert must use this one
// order, or lookups would miss.
bool byName(const std::unique_ptr<SurfaceRecord>& record, std::string_view name)
{
    return std::string_view(record->name) < name;
}

} // namespace

SurfaceDataManager::SurfaceDataManager(FilePackageDBData& database) : DataManager(database)
{
    auto record = std::make_unique<SurfaceRecord>();
    record->name = "default";
    insert(std::move(record));
}

SurfaceDataManager::~SurfaceDataManager() = default;

int32_t SurfaceDataManager::sourceFolder()
{
    return dataManagerDescriptor(DM_SURFACE).sourceFolderEntry - kSourceFolderBase;
}

int32_t SurfaceDataManager::loadResource(DataStream&, const char*, int32_t)
{
    return 0; // surfaces are read when first asked for
}

void SurfaceDataManager::clear()
{
    records_.clear();
}

SurfaceRecord* SurfaceDataManager::find(std::string_view name) const
{
    const auto place = std::lower_bound(records_.begin(), records_.end(), name, byName);
    return place != records_.end() && (*place)->name == name ? place->get() : nullptr;
}

SurfaceRecord* SurfaceDataManager::insert(std::unique_ptr<SurfaceRecord> record)
{
    // Names stay unique: when one is already filed, the older record is returned and the new one
    // is destroyed.
    if (SurfaceRecord* existing = find(record->name))
        return existing;
    const auto place = std::lower_bound(records_.begin(), records_.end(), std::string_view(record->name), byName);
    return records_.insert(place, std::move(record))->get();
}

// Gives a record in every case: a missing file leaves the start values, a broken one whatever was
// read before the failure. The caller files it either way, so a missing surface is not searched
// for again until clear.
std::unique_ptr<SurfaceRecord> SurfaceDataManager::load(std::string_view name)
{
    auto record = std::make_unique<SurfaceRecord>();
    record->name = recordName(name);
    MemoryStream stream;
    if (!database().findAndLoad(dataExtension(), record->name, "", stream)) {
        Log::warning("Can't find physics surface with name [%s]. Create missed surface with default properties",
                     record->name.c_str());
        return record;
    }
    // readResource can overwrite the name, so the asked one is saved first.
    const std::string asked = record->name;
    if (!record->readResource(stream)) {
        Log::error("Can't read physics surface [%s]: File format is invalid", asked.c_str());
        record->name = asked; // a name from a broken file would file it where nobody asks

    }
    return record;
}

SurfaceRecord* SurfaceDataManager::get(const char* name)
{
    const std::string_view wanted = name ? std::string_view(name) : std::string_view("default");
    if (wanted.empty()) {
        Log::error("Can't assign empty physics surface []");
        return nullptr;
    }
    // The lookup uses the same recordName form that load starts from; the raw name could miss.
    if (SurfaceRecord* found = find(recordName(wanted)))
        return found;
    return insert(load(wanted));
}

// The result is false on every path. Parsing and packing still run first, so faults in the source
// are logged ahead of the write error.
bool SurfaceDataManager::compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t,
                                 int32_t)
{
    const std::string surfaceName = recordName(name ? name : "");
    SurfaceRecord record;
    record.name = surfaceName;
    const std::string source = sourcePath ? readFileText(FilePath(sourcePath)) : std::string();
    if (!parseSurfaceSource(source, surfaceName, record))
        return Log::error("Can't compile physics surface [%s]: Internal structure error", surfaceName.c_str());
    MemoryStream packed;
    if (record.writeResource(packed) < 0)
        return Log::error("Can't save physics surface [%s] data to RAM file", surfaceName.c_str());
    // The game cannot write compiled data: the output is neither created nor changed.
    Log::error("Stream save not possible in release exe");
    return Log::error("Can't save physics surface to [%s]: IO write error", destinationPath ? destinationPath : "");
}

} // namespace qm
