/*
 * Serves light sets by name from a sorted vector. A request first searches the sets already held;
 * on a miss it unpacks the packaged record, checks its ranges and inserts it. A failed load is not
 * remembered, so the next request tries again. Startup adds built-in sets for the names the
 * packages lack. The vector owns its sets through pointers, so a returned LightSet stays put while
 * others are inserted, until release or destruction.
 */
#include "scene/LightSetLibrary.h"

#include <algorithm>

#include "core/file/FilePath.h"
#include "core/file/Files.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceKinds.h"
#include "scene/LightSetSource.h"
#include "scene/light/LightBounds.h"

namespace qm {
namespace {

bool byName(const std::unique_ptr<LightSet>& set, std::string_view name)
{
    return std::string_view(set->name) < name;
}

// In Index order this makes global, ambient and env white, and main, diffuse and specular black.
void makeSpriteDefaults(LightSet& set)
{
    for (LightSetColours* colours : {&set.exterior, &set.interior})
        colours->colour = {{{1, 1, 1}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}}};
}

} // namespace

LightSetLibrary::LightSetLibrary(FilePackageDBData& database, std::function<int32_t()> details)
    : DataManager(database), details_(std::move(details))
{
}

LightSetLibrary::~LightSetLibrary() = default;

int32_t LightSetLibrary::sourceFolder()
{
    return dataManagerDescriptor(DM_LIGHT_SET).sourceFolderEntry - kSourceFolderBase;
}

// Always fails: sets enter through request or initialize.
int32_t LightSetLibrary::loadResource(DataStream&, const char*, int32_t)
{
    Log::error("This resource (LSL) loaded at request base only");
    return -1;
}

LightSet* LightSetLibrary::find(std::string_view name) const
{
    const auto at = std::lower_bound(sets_.begin(), sets_.end(), name, byName);
    // lower_bound gives the first name not below the wanted one, so equality still has to be
    // tested.
    return at != sets_.end() && (*at)->name == name ? at->get() : nullptr;
}

// Does not look for duplicates; both callers have called find for the name first.
LightSet* LightSetLibrary::insert(std::unique_ptr<LightSet> set)
{
    const auto at = std::lower_bound(sets_.begin(), sets_.end(), std::string_view(set->name), byName);
    return sets_.insert(at, std::move(set))->get();
}

LightSet* LightSetLibrary::request(const char* name, bool quiet)
{
    const std::string wanted = recordName(name ? name : "default");
    if (wanted.empty()) {
        Log::error("Can't request lightset with empty NAME!! []");
        return nullptr;
    }
    if (LightSet* found = find(wanted))
        return found;
    std::unique_ptr<LightSet> set = load(wanted, quiet);
    return set ? insert(std::move(set)) : nullptr;
}

std::unique_ptr<LightSet> LightSetLibrary::load(std::string_view name, bool quiet)
{
    std::string fileName(name);
    // Details level 0 reads a variant record, built from "default-ffp" for "default", yet the set
    // is kept under the plain name. The level is asked only while loading, so a set already held
    // does not follow a later change.
    if (details_ && details_() == 0)
        fileName = recordName(fileName + "-ffp");
    MemoryStream stream;
    if (!database().findAndLoad(dataExtension(), fileName, "", stream)) {
        if (!quiet)
            Log::warning("Cannot find lightset with name [%s]. Created default lightset with used name",
                         fileName.c_str());
        return nullptr;
    }
    MemoryStream record;
    StreamReader in(record);
    auto set = std::make_unique<LightSet>();
    // A record shorter than 304 bytes is refused before any field is read; a longer one passes and
    // its tail is ignored.
    if (record.readPacked(stream, true, -1) < 0 || record.size() < LightSet::kStoredSize) {
        Log::error("Invalid data format in [%s]", fileName.c_str());
        return nullptr;
    }
    record.setPosition(0);
    set->read(in);
    // read takes floats unchecked, so this test must come before the set is handed out.
    if (const char* what = lightSetOutOfRange(*set)) {
        Log::error("Lightset [%s]: %s out of range", fileName.c_str(), what);
        return nullptr;
    }
    set->flags |= LightSet::FLAG_FROM_FILE;
    // The requested name replaces the stored one, because find and insert order the sets by it.
    set->name = std::string(name);
    return set;
}

bool LightSetLibrary::initialize()
{
    for (const char* name : {"selection_default", "default", "lsdefaultsprite"}) {
        // A packaged set of that name is loaded when first requested.
        if (find(name) || database().findFile(dataExtension(), name, "") != 0)
            continue;
        auto set = std::make_unique<LightSet>();
        set->name = name;
        if (std::string_view(name) == "lsdefaultsprite")
            makeSpriteDefaults(*set);
        insert(std::move(set));
    }
    return true;
}

// Destroys the sets, so pointers obtained from request must not be used afterwards.
void LightSetLibrary::release()
{
    sets_.clear();
    sets_.shrink_to_fit();
}

// Returns false on both paths; a missing source is logged apart from the refused write.
bool LightSetLibrary::compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t,
                              int32_t)
{
    const FilePath source(sourcePath ? sourcePath : "");
    if (!fileExists(source.toString())) {
        Log::error("Cannot open lightset source file [%s]", sourcePath ? sourcePath : "");
        return false;
    }
    LightSet set;
    set.name = recordName(name ? name : "");
    parseLightSetSource(readFileText(source), set);
    // The game cannot write compiled data: decided before any output is opened.
    Log::error("Stream save not possible in release exe");
    Log::error("Failed while write to file [%s]", destinationPath ? destinationPath : "");
    return false;
}

} // namespace qm
