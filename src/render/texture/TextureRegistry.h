#pragma once

#include "render/texture/TextureEnvironment.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace qm {

class DXTextureHandler;

// Every texture handler, sorted by name (byte order), with the timed unloading of
// unreferenced textures. Owned by the render core; handles reach it through current().
class TextureRegistry {
public:
    // getOrCreate kinds: 0..3 the handler kinds, 6 the first packaged file found.
    static constexpr int32_t kByFile = 6;
    static constexpr int32_t kVisitsPerSecond = 50;

    TextureRegistry();
    ~TextureRegistry();
    TextureRegistry(const TextureRegistry&) = delete;
    TextureRegistry& operator=(const TextureRegistry&) = delete;

    static TextureRegistry* current();
    static void setCurrent(TextureRegistry* registry);

    TextureEnvironment& environment() { return environment_; }
    const TextureEnvironment& environment() const { return environment_; }

    // The handler of that name, made by kind when missing; in probe mode nothing is made
    // (use exists() to ask whether it would be).
    DXTextureHandler* getOrCreate(const char* name, int32_t kind, bool probe);
    // A handler of that name exists or would be made (kind 6: one of its files is packaged).
    bool exists(const char* name, int32_t kind);
    DXTextureHandler* find(std::string_view name) const;
    // Takes ownership; false (and the handler deleted) when the name is taken.
    bool insert(std::unique_ptr<DXTextureHandler> handler);
    void addFileTexture(const char* path);

    bool unloadUnreferenced();
    void releaseUnreferenced();
    bool allocateAll();
    void deallocateAll();
    // realStep: the real clock's frame step; realNow: its current time (seconds).
    void updateUnloading(double realStep, float realNow);
    void destroyAll();

    bool allAllocated() const { return allAllocated_; }
    void clearAllAllocated() { allAllocated_ = false; }
    // True the first time a texture is reported missing, so each missing one is logged once
    // however often it is asked for.
    bool firstMissing(const std::string& name) { return missing_.insert(name).second; }

    float unloadDelay() const { return unloadDelay_; }
    void setUnloadDelay(float delay) { unloadDelay_ = delay; }
    int32_t count() const { return int32_t(handlers_.size()); }
    DXTextureHandler* at(int32_t index) const { return handlers_[size_t(index)].get(); }

private:
    size_t lowerBound(std::string_view name) const;
    std::unique_ptr<DXTextureHandler> makeByKind(const char* name, int32_t kind, bool probe, bool& exists);
    void visit(DXTextureHandler& handler, float now);
    void reportProgress(int32_t stage, float fraction) const;

    int32_t cursor_ = 0;
    double unloadTimer_ = 0.0;
    std::vector<std::unique_ptr<DXTextureHandler>> handlers_;
    bool allAllocated_ = false;
    float unloadDelay_ = 15.0f;
    TextureEnvironment environment_;
    std::unordered_set<std::string> missing_;
};

} // namespace qm
