#pragma once

#include "render/texture/TextureHandle.h"
#include "scene/shadow/ShadowCasterRecord.h"
#include "scene/shadow/ShadowTileAtlas.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class DataStream;
class ShadowWorld;

// A scene's shadow registry: the caster models, each with one record per light that reaches
// it, and the receiver models. Every sub-step fades the records and hands the texture's
// tiles to the casters nearest the camera.
class SceneShadows {
public:
    struct Caster {
        uint32_t handle = 0;
        std::vector<ShadowCasterRecord> records; // sorted by light handle
    };

    explicit SceneShadows(std::string sceneName = {}) : sceneName_(std::move(sceneName))
    {
        texture_.init("ProcShadow", TextureHandle::kFlat, 0, 0, 0);
    }

    bool addCaster(uint32_t model);
    bool removeCaster(uint32_t model);
    bool addReceiver(uint32_t model);
    bool removeReceiver(uint32_t model);

    // One sub-step of delta seconds; nothing happens while the shadow texture does not exist.
    void update(double delta, ShadowWorld& world);
    // The records of one caster; false when it takes no part (its records go at once).
    void updateCaster(Caster& caster, float speed, double delta, ShadowWorld& world);

    // The shadow texture was made (width x height of the atlas) or goes (its handle released).
    void textureCreated(int32_t width, int32_t height, int32_t textureWidth, int32_t minItem);
    void textureReleased();
    bool hasTexture() const { return textureCreated_; }
    bool hasActiveRecord() const;

    int32_t writeState(DataStream& stream) const;
    // Releases the registry first; a negative result leaves it as far as it was read.
    int32_t readState(DataStream& stream);
    void release();

    const std::vector<Caster>& casters() const { return casters_; }
    std::vector<Caster>& casters() { return casters_; }
    const std::vector<uint32_t>& receivers() const { return receivers_; }
    const ShadowTileAtlas& atlas() const { return atlas_; }
    const Caster* findCaster(uint32_t model) const;
    // The shadow texture; a handle without a name keeps shadows off.
    TextureHandle& texture() { return texture_; }
    // The two targets its blur runs through: the first shares the shadow texture.
    TextureHandle& blurTexture(int32_t index) { return blur_[size_t(index)]; }

private:
    Caster* caster(uint32_t model);
    void assignTiles(ShadowWorld& world);

    std::string sceneName_;
    TextureHandle texture_;
    std::array<TextureHandle, 2> blur_;
    bool textureCreated_ = false;
    ShadowTileAtlas atlas_;
    std::vector<Caster> casters_; // sorted by handle
    std::vector<uint32_t> receivers_;
};

} // namespace qm
