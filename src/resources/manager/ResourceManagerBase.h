#pragma once

#include "resources/manager/ResourceContext.h"
#include "resources/manager/ResourceKinds.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qm {

class ResourceEntryBase;

// The parts of a resource manager that do not depend on the resource type: the
// sweep clock, the progress reports and the header-file check at creation.
class ResourceManagerBase {
public:
    static constexpr int32_t kNoStage = 17;
    static constexpr int32_t kMaxSweepVisits = 50;

    const ResourceKind& kind() const { return kind_; }
    double sweepTime() const { return sweepTime_; }
    bool allAllocated() const { return allAllocated_; }
    // The next allocation walks every record again.
    void clearAllAllocated() { allAllocated_ = false; }

protected:
    ResourceManagerBase(const ResourceKind& kind, ResourceContext& context) : kind_(kind), context_(context) {}
    ~ResourceManagerBase() = default;

    // Adds the frame's real step: the records to visit now, 0 before a second has gathered.
    size_t sweepVisits(double realStep, size_t recordCount);
    // Marks an entry whose header file is missing as unavailable, with its message.
    void checkHeaderFile(ResourceEntryBase& entry);
    // Stage stage at i / count, or a redraw for managers without a stage.
    void reportProgress(int32_t stage, size_t i, size_t count);
    void reportDone(int32_t stage);
    ResourceContext& context() { return context_; }

    int32_t sweepCursor_ = 0;
    bool allAllocated_ = false;

private:
    const ResourceKind& kind_;
    ResourceContext& context_;
    double sweepTime_ = 0.0;
};

} // namespace qm
