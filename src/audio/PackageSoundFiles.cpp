/*
 * Forwards each sound request to the package database under one extension, handing the kind on
 * after the name or prefix; nothing is cached, so every call asks the database again.
 */
#include "audio/PackageSoundFiles.h"

#include "resources/FilePackageDBData.h"

namespace qm {

namespace {
constexpr const char* kExtension = ".ogg";
}

bool PackageSoundFiles::exists(const char* kind, const char* name)
{
    return database_.findFile(kExtension, name, kind) != 0;
}

uint32_t PackageSoundFiles::countWithPrefix(const char* kind, const char* prefix)
{
    return database_.countWithPrefix(kExtension, prefix, kind);
}

bool PackageSoundFiles::load(const char* kind, const char* name, MemoryStream& out)
{
    return database_.findAndLoad(kExtension, name, kind, out);
}

} // namespace qm
