/*
 * Owns the texture handlers in a vector kept sorted by name, so lookups are binary searches and a
 * new handler is inserted at its place. A request by name searches the vector first; on a miss a
 * handler is made from the given kind, or from the extension found in the package database, and
 * stored. Textures are allocated and unloaded in bulk, or gradually: updateUnloading moves a
 * cursor round the vector and gives unreferenced textures a deadline before dropping them.
 * Unloading keeps the handler itself, so pointers to it hold until destroyAll.
 */
#include "render/texture/TextureRegistry.h"

#include "core/log/Log.h"
#include "render/texture/DXCompressedPackedTextureHandler.h"
#include "render/texture/DXFileTextureHandler.h"
#include "render/texture/DXMovieTextureHandler.h"
#include "render/texture/DXPackedTextureHandler.h"
#include "resources/FilePackageData.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace qm {

namespace {

TextureRegistry* g_current = nullptr;

// Cuts a name to its first 127 bytes, so longer names that differ only after that share one key.
// name must not be null.
std::string_view keyOf(const char* name)
{
    return std::string_view(name, strnlen(name, 127));
}

} // namespace

TextureRegistry::TextureRegistry() = default;

TextureRegistry::~TextureRegistry()
{
    // Handlers go first, while current() can still return this registry to code run by their
    // destructors.
    destroyAll();
    if (g_current == this)
        g_current = nullptr;
}

TextureRegistry* TextureRegistry::current()
{
    return g_current;
}

void TextureRegistry::setCurrent(TextureRegistry* registry)
{
    g_current = registry;
}

size_t TextureRegistry::lowerBound(std::string_view name) const
{
    auto it = std::lower_bound(handlers_.begin(), handlers_.end(), name,
                               [](const std::unique_ptr<DXTextureHandler>& h, std::string_view key) {
                                   return std::string_view(h->name()) < key;
                               });
    return size_t(it - handlers_.begin());
}

DXTextureHandler* TextureRegistry::find(std::string_view name) const
{
    const size_t at = lowerBound(name);
    return at < handlers_.size() && std::string_view(handlers_[at]->name()) == name ? handlers_[at].get() : nullptr;
}

bool TextureRegistry::insert(std::unique_ptr<DXTextureHandler> handler)
{
    const std::string_view name(handler->name());
    const size_t at = lowerBound(name);
    if (at < handlers_.size() && std::string_view(handlers_[at]->name()) == name)
        return false;
    handler->setRegistry(this);
    handlers_.insert(handlers_.begin() + std::ptrdiff_t(at), std::move(handler));
    return true;
}

std::unique_ptr<DXTextureHandler> TextureRegistry::makeByKind(const char* name, int32_t kind, bool probe, bool& exists)
{
    exists = false;
    // Without a database no file is found, so kByFile then makes nothing and leaves exists false.
    auto found = [&](const char* extension) {
        return environment_.database && environment_.database->findFile(extension, keyOf(name), "") != 0;
    };
    switch (kind) {
    case 0:
    case 1:
        // Kinds 0 to 3 count as existing without a look at the packages; a probe sets the flag but
        // builds nothing.
        exists = true;
        return probe ? nullptr : std::make_unique<DXPackedTextureHandler>(name);
    case 2:
        exists = true;
        return probe ? nullptr : std::make_unique<DXCompressedPackedTextureHandler>(name);
    case 3:
        exists = true;
        return probe ? nullptr : std::make_unique<DXMovieTextureHandler>(name);
    case kByFile:
        // The order decides when several files share a name: with both .dds and .jpg packaged, the
        // recursion goes to kind 1.
        if (found(".dds"))
            return makeByKind(name, 1, probe, exists);
        if (found(".jpg"))
            return makeByKind(name, 2, probe, exists);
        if (found(".bik"))
            return makeByKind(name, 3, probe, exists);
        return nullptr;
    default:
        return nullptr;
    }
}

DXTextureHandler* TextureRegistry::getOrCreate(const char* name, int32_t kind, bool probe)
{
    const std::string_view key = keyOf(name);
    if (DXTextureHandler* existing = find(key))
        return existing;
    bool exists = false;
    // The handler is built from the cut key, so it is given the same name that find just looked
    // for.
    std::unique_ptr<DXTextureHandler> made = makeByKind(std::string(key).c_str(), kind, probe, exists);
    if (probe || !made)
        return nullptr;
    DXTextureHandler* handler = made.get();
    insert(std::move(made));
    return handler;
}

bool TextureRegistry::exists(const char* name, int32_t kind)
{
    if (find(keyOf(name)))
        return true;
    bool exists = false;
    makeByKind(std::string(keyOf(name)).c_str(), kind, true, exists);
    return exists;
}

void TextureRegistry::addFileTexture(const char* path)
{
    insert(std::make_unique<DXFileTextureHandler>(path));
}

bool TextureRegistry::unloadUnreferenced()
{
    bool any = false;
    for (auto& h : handlers_) {
        if (h->texture() && h->referenceCount() == 0) {
            h->unload();
            any = true;
        }
    }
    return any;
}

void TextureRegistry::reportProgress(int32_t stage, float fraction) const
{
    if (environment_.progress)
        environment_.progress(stage, fraction);
}

void TextureRegistry::releaseUnreferenced()
{
    std::vector<DXTextureHandler*> unloadable;
    for (auto& h : handlers_)
        if (h->texture() && h->referenceCount() == 0)
            unloadable.push_back(h.get());
    const size_t n = unloadable.size();
    for (size_t i = 0; i < n; ++i) {
        unloadable[i]->unload();
        unloadable[i]->setUnloadTime(0.0f);
        reportProgress(0, float(i) / float(n));
    }
    reportProgress(0, 1.0f);
    allAllocated_ = false;
}

bool TextureRegistry::allocateAll()
{
    std::vector<DXTextureHandler*> wanted;
    for (auto& h : handlers_)
        if (h->referenceCount() > 0 && !h->texture())
            wanted.push_back(h.get());
    const size_t n = std::max<size_t>(wanted.size(), 1);
    bool ok = true;
    for (size_t i = 0; i < wanted.size(); ++i) {
        // A failure is logged and the loop goes on, so the remaining handlers still get their
        // turn.
        if (!wanted[i]->allocate())
            ok = Log::systemError("Can't allocate texture handler [%s]", wanted[i]->name());
        reportProgress(14, float(i) / float(n));
    }
    reportProgress(14, 1.0f);
    allAllocated_ = true;
    return ok;
}

void TextureRegistry::deallocateAll()
{
    if (environment_.resourceLog)
        Log::systemInfo("Deallocate all textures");
    for (auto& h : handlers_)
        h->unload();
    allAllocated_ = false;
}

// An unload time of 0 means no deadline is running. With the 15 second delay, a texture first seen
// unreferenced at 100 gets 115 and is dropped by the first visit after that; a visit that finds it
// referenced again cancels the deadline.
void TextureRegistry::visit(DXTextureHandler& handler, float now)
{
    if (!handler.texture())
        return;
    if (handler.referenceCount() > 0) {
        handler.setUnloadTime(0.0f);
        return;
    }
    if (handler.unloadTime() == 0.0f) {
        handler.setUnloadTime(now + unloadDelay_);
    } else if (handler.unloadTime() < now) {
        handler.unload();
        handler.setUnloadTime(0.0f);
    }
}

void TextureRegistry::updateUnloading(double realStep, float realNow)
{
    unloadTimer_ += realStep;
    if (unloadTimer_ < 1.0)
        return;
    // The surplus carries over: 1.3 becomes 0.3. Above 2.0, after a long frame, the timer restarts
    // at 0 so that missed passes are not made up.
    unloadTimer_ = unloadTimer_ > 2.0 ? 0.0 : unloadTimer_ - 1.0;
    const int32_t count = int32_t(handlers_.size());
    // Capped at the handler count so that no handler is visited twice in a pass; 120 handlers take
    // three passes.
    const int32_t visits = std::min(count, kVisitsPerSecond);
    for (int32_t i = 0; i < visits; ++i) {
        cursor_ = cursor_ + 1 >= count ? 0 : cursor_ + 1;
        visit(*handlers_[size_t(cursor_)], realNow);
    }
}

void TextureRegistry::destroyAll()
{
    handlers_.clear();
    handlers_.shrink_to_fit();
    missing_.clear();
}

} // namespace qm
