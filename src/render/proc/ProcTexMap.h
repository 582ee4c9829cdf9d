#pragma once

#include "platform/gfx/Formats.h"
#include "render/texture/DXTextureHandler.h"

namespace qm {

// Four floats a texel generator answers: red, green, blue, alpha.
struct TexelValue {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;
};

// Textures made by the program (kind 4): generated maps and render targets.
class ProcTexMap : public DXTextureHandler {
public:
    ProcTexMap(const char* name, int32_t details);

    uint32_t kindId() const override { return kProcedural; }
    virtual const char* debugText() const { return "*** Procedural texture ***"; }
    // The per-texel generator: coordinate (u, v) or a cube direction (x, y, z), texel size.
    virtual TexelValue texelValue(const float* coordinate, const float* texelSize) const;

    uint32_t mipLevels() const { return mipLevels_; }
    gfx::Format mapFormat() const { return format_; }
    gfx::Pool pool() const { return pool_; }
    void setMapFormat(gfx::Format format) { format_ = format; }

    // The smallest power of two not below the request (at least 1), halved at detail 0.
    static uint32_t powerOfTwoSize(uint32_t requested, int32_t details);

protected:
    int32_t details() const;
    uint32_t fillableUsage() const;

    uint32_t mipLevels_ = 0;
    gfx::Format format_ = gfx::Format::A8R8G8B8;
    gfx::Pool pool_;
};

// A generated flat map filled texel by texel.
class Proc2DTexMap : public ProcTexMap {
public:
    Proc2DTexMap(const char* name, int32_t details, uint32_t width, uint32_t height, gfx::Format format);

    bool allocate() override;

    uint32_t actualWidth() const { return actualWidth_; }
    uint32_t actualHeight() const { return actualHeight_; }

protected:
    uint32_t actualWidth_ = 0;
    uint32_t actualHeight_ = 0;
    uint32_t requestedWidth_ = 0;
    uint32_t requestedHeight_ = 0;
};

// A generated cube map filled from the direction of each texel.
class ProcCubeTexMap : public ProcTexMap {
public:
    ProcCubeTexMap(const char* name, int32_t details, uint32_t edge);

    bool allocate() override;

    uint32_t actualEdge() const { return actualEdge_; }

protected:
    uint32_t actualEdge_ = 0;
    uint32_t requestedEdge_ = 0;
};

} // namespace qm
