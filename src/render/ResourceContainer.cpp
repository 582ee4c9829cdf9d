/*
 * Loads a package file whole into one shared buffer and hands out its blocks by name without
 * copying them. load() takes the bytes a matching prefetch() has read, or reads them itself, and
 * read() then walks the buffer and notes where each name and block lies. The entries point into
 * the buffer, so the two are replaced and cleared together. find() is a binary search that relies
 * on the order of the entries in the file: nothing here sorts them or checks that order.
 */
#include "render/ResourceContainer.h"

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/WinFileStream.h"

#include <algorithm>
#include <cstring>

namespace qm {

namespace {

// Unsigned byte order, a shorter name first when it is a prefix.
int compareNames(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    // An empty view may hold a null pointer, which memcmp must not be given even for zero bytes.
    const int c = n ? std::memcmp(a.data(), b.data(), n) : 0;
    if (c != 0)
        return c;
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

} // namespace

ResourceContainer::ResourceContainer(AppPaths& paths, std::string_view name, int32_t number)
    : paths_(paths), name_(name.substr(0, kNameSize - 1)), number_(number)
{
}

std::string ResourceContainer::path() const
{
    return paths_.get(kPathBase + number_);
}

// Touches nothing but the file and its own result: runs on the prefetch thread as well.
ResourceContainer::Fetched ResourceContainer::fetch(const std::string& file)
{
    Fetched fetched;
    auto stream = WinFileStream::openForReading(file);
    fetched.opened = stream != nullptr;
    if (!stream)
        return fetched;
    fetched.contents = std::make_shared<MemoryStream>();
    fetched.got = fetched.contents->readPacked(*stream, true, -1);
    return fetched;
}

void ResourceContainer::prefetch()
{
    // A read already pending is kept, even if path() has changed since; takePrefetched() sorts
    // that out by comparing paths.
    if (prefetched_.valid())
        return;
    prefetchPath_ = path();
    // std::async copies the path into the task, so the worker shares no member with this object.
    // Destroying the future waits for the worker to end.
    prefetched_ = std::async(std::launch::async, fetch, prefetchPath_);
}

std::optional<ResourceContainer::Fetched> ResourceContainer::takePrefetched(const std::string& file)
{
    if (!prefetched_.valid())
        return std::nullopt;
    // get() waits for the worker and leaves the future invalid, so a result is used at most once
    // and the next prefetch() can start. A result for another path is dropped after that wait, and
    // load() reads the right file itself.
    Fetched fetched = prefetched_.get();
    if (file != prefetchPath_)
        return std::nullopt;
    return fetched;
}

bool ResourceContainer::load()
{
    const std::string file = path();
    std::optional<Fetched> prefetched = takePrefetched(file);
    Fetched fetched = prefetched ? std::move(*prefetched) : fetch(file);
    // This failure and the next return before read() is called, so the container still has its
    // former entries.
    if (!fetched.opened)
        return Log::systemError("Container %s: Can't open source file [%s]", name_.c_str(), file.c_str());
    if (fetched.got < 1)
        return Log::systemError("Container %s: Can't read data from file [%s]", name_.c_str(), file.c_str());
    fetched.contents->setPosition(0);
    if (!read(std::move(fetched.contents)))
        return false;
    if (resourceLog_)
        Log::systemInfo("Loaded container %s from file [%s]", name_.c_str(), file.c_str());
    return true;
}

void ResourceContainer::clear()
{
    entries_.clear();
    buffer_.reset();
}

bool ResourceContainer::loadFromMemory(MemoryStream& contents)
{
    auto copy = std::make_shared<MemoryStream>();
    const int32_t at = std::max(contents.tell(), 0);
    const int32_t left = std::max(contents.size() - at, 0);
    // Only the part from the position on is copied: with a size of 100 and a position of 20, 80
    // bytes are taken.
    if (left > 0 && copy->write(contents.data() + at, left) != left) {
        clear();
        return Log::systemError("Container %s: Can't read data from memory file", name_.c_str());
    }
    copy->setPosition(0);
    return read(std::move(copy));
}

// Items point into the buffer: an entry's name and bytes are where the file holds them.
bool ResourceContainer::read(std::shared_ptr<MemoryStream> buffer)
{
    // The old items go before their buffer is let go. Whoever still holds buffer() keeps the old
    // bytes alive.
    clear();
    buffer_ = std::move(buffer);
    MemoryStream& contents = *buffer_;
    StreamReader in(contents);
    // Each entry takes at least its two length fields, so the count is checked against that.
    const uint32_t count = in.count(6);
    bool ok = in.ok();
    if (ok)
        entries_.reserve(count); // checked against the bytes left: the shader package holds thousands
    const auto at = [&contents] { return contents.data() + contents.tell(); };
    for (uint32_t i = 0; ok && i < count; ++i) {
        const uint16_t length = in.u16();
        // A name must fit the 128-byte field with its terminator: longer ones are refused.
        if (length >= kNameSize || !in.fits(length, 1)) {
            ok = false;
            break;
        }
        Item item;
        item.name = std::string_view(reinterpret_cast<const char*>(at()), length);
        in.skip(length);
        const uint32_t size = in.u32();
        // The size is tested before the span is made and before it is narrowed to int32_t for the
        // skip.
        if (in.failed() || !in.fits(size, 1)) {
            ok = false;
            break;
        }
        item.data = std::span<const uint8_t>(at(), size);
        in.skip(int32_t(size));
        ok = in.ok();
        if (ok)
            entries_.push_back(item);
    }
    if (!ok)
        return Log::systemError("Container %s: Can't read data from memory file", name_.c_str());
    return true;
}

const ResourceContainer::Item* ResourceContainer::find(std::string_view name) const
{
    // The range still to search is [lower, upper). With five entries and the name at index 3, the
    // middles are 2 (too small, lower becomes 3), 4 (too great, upper becomes 4) and then 3. The
    // pointer returned goes into entries_, so it is good only until the next load or clear.
    size_t lower = 0;
    size_t upper = entries_.size();
    while (lower < upper) {
        const size_t middle = (lower + upper) / 2;
        const int c = compareNames(entries_[middle].name, name);
        if (c == 0)
            return &entries_[middle];
        if (c > 0)
            upper = middle;
        else
            lower = middle + 1;
    }
    Log::systemError("Container %s: can't find resource [%s] in database", name_.c_str(),
                     std::string(name).c_str());
    return nullptr;
}

} // namespace qm
