#pragma once

#include "core/text/FixedText.h"
#include "core/time/FrameTimeStep.h"
#include "resources/manager/ResourceManagerBase.h"
#include "resources/manager/ResourceRecord.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace qm {

// The named, shared resources of type T, sorted by name. N is the progress stage
// reported while releasing unreferenced resources, M the one while allocating
// referenced ones (17: none of its own). Main thread only.
template <typename T, int32_t N, int32_t M>
class KzResourceManager : public ResourceManagerBase {
public:
    using Record = ResourceRecord<T>;

    KzResourceManager(const ResourceKind& kind, ResourceContext& context) : ResourceManagerBase(kind, context) {}
    virtual ~KzResourceManager() { releaseAll(); }
    KzResourceManager(const KzResourceManager&) = delete;
    KzResourceManager& operator=(const KzResourceManager&) = delete;

    virtual bool isReady() { return true; }
    virtual void onDeallocateAll() {}
    // Whether the sweep may release a record nothing refers to; a kind whose data still
    // holds the objects of a living owner keeps it.
    virtual bool sweepable(const Record&) const { return true; }

    // The record of the name (cut to 127 characters), created when missing.
    Record& findOrCreate(std::string_view name);
    // Once per frame: releases a few unreferenced, unheld resources each second of real time.
    void collectGarbage(const FrameTimeStep& step);
    // Loads and allocates every referenced resource not allocated yet.
    bool allocateReferenced();
    // Drops every device allocation; headers stay.
    void deallocateAll();
    // Releases every allocated resource that nothing refers to or holds.
    void releaseUnreferenced();
    // Releases and destroys every record.
    void releaseAll();

    size_t count() const { return records_.size(); }
    Record& record(size_t i) { return *records_[i]; }

private:
    static bool unreferenced(const Record& r) { return r.references().empty(); }
    static bool unused(const Record& r) { return unreferenced(r) && !r.held(); }
    static bool allocated(const Record& r) { return r.entry().has(ResourceEntryBase::ALLOCATED); }
    bool allocateRecord(Record& record);
    void sweep(Record& record);

    std::vector<std::unique_ptr<Record>> records_;
};

template <typename T, int32_t N, int32_t M>
ResourceRecord<T>& KzResourceManager<T, N, M>::findOrCreate(std::string_view name)
{
    const std::string key = fixedText(name);
    const auto place = std::lower_bound(records_.begin(), records_.end(), key,
        [](const std::unique_ptr<Record>& r, const std::string& k) { return std::string_view(r->name()) < k; });
    if (place != records_.end() && (*place)->name() == key)
        return **place;
    auto record = std::make_unique<Record>(kind(), key, context());
    checkHeaderFile(record->entry());
    return **records_.insert(place, std::move(record));
}

template <typename T, int32_t N, int32_t M>
void KzResourceManager<T, N, M>::collectGarbage(const FrameTimeStep& step)
{
    const size_t visits = sweepVisits(step.real.step, records_.size());
    for (size_t i = 0; i < visits && !records_.empty(); ++i) {
        if (size_t(sweepCursor_) >= records_.size())
            sweepCursor_ = 0;
        sweep(*records_[size_t(sweepCursor_++)]);
    }
}

template <typename T, int32_t N, int32_t M>
void KzResourceManager<T, N, M>::sweep(Record& record)
{
    if (!unused(record) || !sweepable(record))
        return;
    ResourceEntry<T>& entry = record.entry();
    if (entry.has(ResourceEntryBase::ALLOCATED))
        entry.deallocate();
    if (entry.has(ResourceEntryBase::HEADER_LOADED))
        entry.release();
}

template <typename T, int32_t N, int32_t M>
bool KzResourceManager<T, N, M>::allocateReferenced()
{
    const auto wanted = [](const std::unique_ptr<Record>& r) { return !unreferenced(*r) && !allocated(*r); };
    const size_t total = size_t(std::count_if(records_.begin(), records_.end(), wanted));
    bool failed = false;
    size_t i = 0;
    for (const std::unique_ptr<Record>& r : records_) {
        if (!wanted(r))
            continue;
        if (!allocateRecord(*r)) {
            Log::resourceError("Can't allocate %s resource [%s]", kind().kindName, r->name());
            failed = true;
        }
        reportProgress(M, i++, total);
    }
    reportDone(M);
    allAllocated_ = !failed && isReady();
    return allAllocated_;
}

template <typename T, int32_t N, int32_t M>
bool KzResourceManager<T, N, M>::allocateRecord(Record& record)
{
    ResourceEntry<T>& entry = record.entry();
    if (entry.has(ResourceEntryBase::UNAVAILABLE))
        return false;
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.loadHeader(nullptr))
        return false;
    return entry.allocate(false);
}

template <typename T, int32_t N, int32_t M>
void KzResourceManager<T, N, M>::deallocateAll()
{
    for (const std::unique_ptr<Record>& r : records_) {
        if (allocated(*r))
            r->entry().deallocate();
        reportProgress(kNoStage, 0, 0);
    }
    allAllocated_ = false;
    onDeallocateAll();
}

template <typename T, int32_t N, int32_t M>
void KzResourceManager<T, N, M>::releaseUnreferenced()
{
    allAllocated_ = false;
    const auto wanted = [](const std::unique_ptr<Record>& r) { return unused(*r) && allocated(*r); };
    const size_t total = size_t(std::count_if(records_.begin(), records_.end(), wanted));
    size_t i = 0;
    for (const std::unique_ptr<Record>& r : records_) {
        if (!wanted(r))
            continue;
        r->entry().release();
        reportProgress(N, i++, total);
    }
    reportDone(N);
}

template <typename T, int32_t N, int32_t M>
void KzResourceManager<T, N, M>::releaseAll()
{
    for (const std::unique_ptr<Record>& r : records_)
        r->entry().release();
    records_.clear();
}

} // namespace qm
