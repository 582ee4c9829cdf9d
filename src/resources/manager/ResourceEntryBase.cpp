/*
 * Gives every typed resource entry its shared services: loading by name from the database,
 * logging, restarting the world clock and holding the loader lock. The ResourceEntry template
 * calls these as it moves through its load and allocate steps.
 */
#include "resources/manager/ResourceEntryBase.h"

#include "core/session/LoadingSession.h"
#include "core/stream/MemoryStream.h"
#include "core/text/FixedText.h"
#include "core/thread/SpinLock.h"
#include "core/time/TimeManager.h"
#include "resources/FilePackageDBData.h"

#include <cstdarg>
#include <cstdio>

namespace qm {

namespace {

constexpr size_t kErrorSize = 2048;
constexpr auto kLoaderPause = std::chrono::milliseconds(5);

} // namespace

ResourceEntryBase::ResourceEntryBase(const ResourceKind& kind, std::string_view name, ResourceContext& context)
    : kind_(kind), context_(context), name_(fixedText(name))
{
}

bool ResourceEntryBase::error(const char* format, ...) const
{
    char text[kErrorSize] = {};
    va_list args;
    va_start(args, format);
    // vsnprintf cuts longer messages to 2047 characters and a terminator.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return Log::resourceError("%s[%s]: %s", kind_.kindName, name(), text);
}

bool ResourceEntryBase::report(const char* format) const
{
    // The format must take exactly two strings, the kind name first and then the resource name.
    return Log::resourceError(format, kind_.kindName, name());
}

bool ResourceEntryBase::loadFile(const char* extension, MemoryStream& stream)
{
    return context_.database.findAndLoad(extension, name_, kind_.mask, stream);
}

void ResourceEntryBase::restartWorldClock()
{
    context_.clocks.resetWorldClock();
}

void ResourceEntryBase::lockLoader()
{
    // Pair each call with unlockLoader; ResourceEntry::allocate holds the lock just around
    // allocateData.
    spinLock(context_.session.loaderLock(), kLoaderPause);
}

void ResourceEntryBase::unlockLoader()
{
    context_.session.loaderLock().unlock();
}

void ResourceEntryBase::reportUnreleased(bool hasData) const
{
    // The checks are independent, so one entry can log several lines. After release the flags are
    // clear and nothing is logged.
    if (has(ALLOCATED))
        report("~%s(%s): need deallocate resource");
    if (has(HEADER_LOADED))
        report("~%s(%s): need release RAM header data");
    if (has(DATA_LOADED))
        report("~%s(%s): need release RAM data");
    if (hasData)
        report("~%s(%s): need release resource data (Flags order logic failed)");
}

} // namespace qm
