#pragma once

#include "core/stream/MemoryStream.h"
#include "resources/manager/ResourceEntryBase.h"

#include <memory>

namespace qm {

// One named resource of type T through its steps: header loaded (T exists), data
// loaded, allocated, deallocated, released.
//
// T provides `static int32_t readHeader(DataStream&, ResourceEntry<T>&)`, which creates
// T with setData and is negative on a stream error, and, when its kind has a data
// extension, `int32_t readData(DataStream&, const char* name)`. Kinds with device or
// physics objects add `bool allocate(const char* name)`, `void deallocate()`,
// `void freeData()` and `void releaseObjects()` (run before T is deleted); for the
// others allocation only waits for the loader lock and sets the flag.
template <typename T>
class ResourceEntry : public ResourceEntryBase {
public:
    using ResourceEntryBase::ResourceEntryBase;
    ~ResourceEntry() { reportUnreleased(data_ != nullptr); }

    T* data() const { return data_.get(); }
    void setData(std::unique_ptr<T> data) { data_ = std::move(data); }

    // stream null: the header file is read from the packages.
    bool loadHeader(DataStream* stream);
    bool loadData();
    bool allocate(bool keepData);
    void deallocate();
    void release();

private:
    int32_t readHeader(DataStream& stream);
    int32_t readData(DataStream& stream);
    void dropData();
    bool allocateData();

    std::unique_ptr<T> data_;
};

template <typename T>
bool ResourceEntry<T>::loadHeader(DataStream* stream)
{
    if (has(UNAVAILABLE))
        return false;
    if (has(HEADER_LOADED))
        return report("Can't twice load %s [%s] header resource: Already in RAM");
    setFlags(UNAVAILABLE);
    MemoryStream file;
    if (!stream) {
        if (!loadFile(kind().headerExtension, file))
            return report("Can't load %s resource [%s] header: header resource not found");
        stream = &file;
    }
    if (readHeader(*stream) < 0) {
        dropData(); // what the reader built before it failed is no resource
        return report("Fail read %s [%s] header");
    }
    if (!data_)
        return report("Fail while load %s [%s] header");
    clearFlags(UNAVAILABLE);
    setFlags(HEADER_LOADED);
    restartWorldClock();
    return true;
}

template <typename T>
int32_t ResourceEntry<T>::readHeader(DataStream& stream)
{
    try {
        return T::readHeader(stream, *this);
    } catch (...) {
        report("Exception: Failed to load %s [%s] header");
        dropData();
        return 0;
    }
}

template <typename T>
void ResourceEntry<T>::dropData()
{
    if (!data_)
        return;
    if constexpr (requires(T& t) { t.releaseObjects(); })
        data_->releaseObjects();
    data_.reset();
}

template <typename T>
bool ResourceEntry<T>::loadData()
{
    if (has(UNAVAILABLE))
        return false;
    if (!has(HEADER_LOADED))
        return report("Can't load %s [%s] data resource: First load header");
    if (has(DATA_LOADED))
        return report("Can't twice load %s [%s] data resource: Already in RAM");
    setFlags(UNAVAILABLE);
    if (*kind().dataExtension) {
        MemoryStream file;
        if (!loadFile(kind().dataExtension, file))
            return report("Can't load %s resource [%s] data: resource not found");
        if (readData(file) < 0)
            return report("Fail read %s [%s] data");
        if (!data_)
            return report("Fail while load %s [%s] data");
    }
    setFlags(DATA_LOADED);
    clearFlags(UNAVAILABLE);
    restartWorldClock();
    return true;
}

template <typename T>
int32_t ResourceEntry<T>::readData(DataStream& stream)
{
    if constexpr (requires(T& t) { t.readData(stream, name()); }) {
        try {
            return data_->readData(stream, name());
        } catch (...) {
            report("Exception: Failed to load %s [%s] data");
            data_.reset();
            clearFlags(HEADER_LOADED);
        }
    }
    return 0;
}

template <typename T>
bool ResourceEntry<T>::allocate(bool keepData)
{
    if (has(UNAVAILABLE))
        return false;
    if (has(ALLOCATED))
        return true;
    if (!has(DATA_LOADED) && !loadData())
        return false;
    setFlags(UNAVAILABLE);
    lockLoader();
    const bool allocated = allocateData();
    unlockLoader();
    clearFlags(UNAVAILABLE);
    if (!keepData) {
        if constexpr (requires(T& t) { t.freeData(); }) {
            if (has(DATA_LOADED))
                data_->freeData();
        }
        clearFlags(DATA_LOADED);
    }
    if (!allocated)
        return report("Can't allocate %s [%s]: Allocation failed");
    setFlags(ALLOCATED);
    restartWorldClock();
    return true;
}

template <typename T>
bool ResourceEntry<T>::allocateData()
{
    if constexpr (requires(T& t) { t.allocate(name()); })
        return data_->allocate(name());
    return true;
}

template <typename T>
void ResourceEntry<T>::deallocate()
{
    if (has(ALLOCATED)) {
        clearFlags(ALLOCATED);
        if constexpr (requires(T& t) { t.deallocate(); })
            data_->deallocate();
    }
    if constexpr (requires(T& t) { t.freeData(); }) {
        if (has(DATA_LOADED))
            data_->freeData();
    }
    clearFlags(DATA_LOADED);
}

template <typename T>
void ResourceEntry<T>::release()
{
    deallocate();
    if (!has(HEADER_LOADED))
        return;
    if constexpr (requires(T& t) { t.releaseObjects(); })
        data_->releaseObjects();
    data_.reset();
    clearFlags(HEADER_LOADED);
}

} // namespace qm
