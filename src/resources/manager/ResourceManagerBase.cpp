/*
 * Paces a manager's periodic sweep over its records, flags entries that have no header file, and
 * passes loading progress to the session.
 */
#include "resources/manager/ResourceManagerBase.h"

#include "core/session/LoadingSession.h"
#include "resources/FilePackageDBData.h"
#include "resources/manager/ResourceEntryBase.h"

#include <algorithm>

namespace qm {

size_t ResourceManagerBase::sweepVisits(double realStep, size_t recordCount)
{
    sweepTime_ += realStep;
    if (sweepTime_ < 1.0)
        return 0;
    // The remainder carries over, so 1.3 leaves 0.3 towards the next sweep; a sum above 2, such as
    // 2.5 after a long frame, is dropped to 0.
    sweepTime_ = sweepTime_ > 2.0 ? 0.0 : sweepTime_ - 1.0;
    // 10 records give 3 visits, 400 reach the cap of 50, and an empty manager still gets 1.
    return std::min<size_t>(recordCount / 4 + 1, kMaxSweepVisits);
}

void ResourceManagerBase::checkHeaderFile(ResourceEntryBase& entry)
{
    const char* extension = kind_.headerExtension;
    if (!*extension || context_.database.findFile(extension, entry.name(), kind_.mask) != 0)
        return;
    entry.setFlags(ResourceEntryBase::UNAVAILABLE);
    Log::resourceError("Fail while create %s [%s]: Resource file [%s%s] not found", kind_.kindName, entry.name(),
        entry.name(), extension);
}

void ResourceManagerBase::reportProgress(int32_t stage, size_t i, size_t count)
{
    if (stage == kNoStage)
        context_.session.updateProgress(LoadingSession::kRedrawStage, 0.0f);
    else
        context_.session.updateProgress(stage, float(i) / float(count));
}

void ResourceManagerBase::reportDone(int32_t stage)
{
    if (stage != kNoStage)
        context_.session.updateProgress(stage, 1.0f);
}

} // namespace qm
