/*
 * Loads one kind of game data from the packages, with the derived class supplying the extensions,
 * names and parsing. A kind that names both a single file extension and a single file name takes
 * that path alone; otherwise the files of its group are visited by index, each loaded into a
 * stream and handed to loadResource.
 */
#include "resources/manager/DataManager.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "resources/FilePackageDBData.h"

#include <string>

namespace qm {

namespace {

bool isSet(const char* text)
{
    return text && *text;
}

const char* orEmpty(const char* text)
{
    return text ? text : "";
}

} // namespace

int32_t DataManager::exportResource(DataStream&, const char*)
{
    return 0;
}

int32_t DataManager::readSingleFile(DataStream&, const char*, int32_t)
{
    // Zero counts as success in loadSingleFile, so a kind that doesn't override this loads its
    // single file without parsing it.
    return 0;
}

int32_t DataManager::writeSingleFile(DataStream&, const char*)
{
    return 0;
}

const char* DataManager::mask()
{
    return orEmpty(packageMask());
}

bool DataManager::loadFromPackages(int32_t flag)
{
    if (isSet(singleFileExtension()) && isSet(singleFileName())) {
        if (loadSingleFile(0))
            return true;
        return Log::error("Can't initialize %s from single file", description());
    }
    const char* extension = dataExtension();
    const uint32_t count = database_.countFiles(extension, mask());
    bool result = true;
    MemoryStream stream;
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t id = database_.nthFile(extension, int32_t(i), mask());
        const char* name = orEmpty(database_.entryName(id));
        if (!database_.loadById(id, stream)) {
            // One bad file doesn't stop the loop: the rest still load, but the final answer stays
            // false.
            result = Log::error("Skip resource [%s]", name);
            continue;
        }
        if (loadResource(stream, name, flag) < 0)
            result = Log::error("Can't read resource [%s] data", name);
    }
    return result;
}

bool DataManager::loadSingleFile(int32_t flag)
{
    const char* extension = orEmpty(singleFileExtension());
    const char* name = orEmpty(singleFileName());
    MemoryStream stream;
    if (!database_.findAndLoad(extension, name, mask(), stream))
        return Log::error("Expected single file data for package [%s]", description());
    if (readSingleFile(stream, name, flag) >= 0)
        return true;
    // The package path is looked up only now, because just the error message needs it.
    std::string path;
    if (!database_.packagePath(database_.findFile(extension, name, mask()), path))
        path = "invalid";
    return Log::error("Can't read single file data from package [%s](file [%s])", description(), path.c_str());
}

} // namespace qm
