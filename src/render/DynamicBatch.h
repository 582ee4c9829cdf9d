#pragma once

#include "platform/gfx/Records.h"
#include "platform/gfx/Ref.h"
#include "platform/gfx/VertexBuffer.h"

#include <array>
#include <cstdint>
#include <span>

namespace qm {

class Material;
struct ParticleQuadElement;

// Geometry built on the CPU every frame (chiefly particle quads), gathered in one dynamic
// vertex buffer and drawn through the fixed pipeline. Additions of the same primitive kind
// and an equivalent material share one draw. Owned by the render environment; main thread.
class DynamicBatch {
public:
    static constexpr int32_t kCapacity = 50000;
    static constexpr uint32_t kStride = 36;
    static constexpr int32_t kStreamKind = 6; // "DC+Normal"

    // Flags: the restart bit, then the render flags the adding code sets for the next flush.
    static constexpr uint32_t kRestart = 2;
    static constexpr uint32_t kBlend10 = 4;
    static constexpr uint32_t kBlend8 = 8;
    static constexpr uint32_t kBlend5 = 16;
    static constexpr uint32_t kLit = 32;
    static constexpr uint32_t kTwoPasses = 64;
    static constexpr uint32_t kSolid = 128;
    static constexpr uint32_t kDepthAlways = 4u << 8;
    static constexpr uint32_t kKeepTransforms = 8u << 8;

    enum Kind : int32_t { None = -1, Points = 0, Lines = 1, Triangles = 2 };

    DynamicBatch() = default;
    DynamicBatch(const DynamicBatch&) = delete;
    DynamicBatch& operator=(const DynamicBatch&) = delete;

    bool create(int32_t capacity);
    bool add(int32_t kind, const float* uvs, const float* positions, const float* normals, int32_t vertexCount,
             const uint32_t* colours, int32_t colourCount, Material* material);
    bool flush();
    // Two triangles for each used quad, oriented by kind 0..5 (kinds above 5 draw nothing).
    bool addQuadElements(std::span<ParticleQuadElement> elements, Material* material, int32_t orientation,
                         bool overlay);
    // Tests: true writes each corner of each quad on its own; the usual path writes the same
    // bytes.
    static void setGeneralPath(bool general);
    // Frame end and before post-processing: draw what is pending, start the buffer again.
    void endFrame();
    // Scene release: empty, without drawing.
    void reset();
    // Device loss: the buffer goes; the next addition makes a new one.
    void releaseBuffer();

    uint32_t flags() const { return flags_; }
    void setFlags(uint32_t flags) { flags_ = flags; }
    int32_t written() const { return written_; }
    int32_t drawn() const { return drawn_; }
    int32_t kind() const { return kind_; }
    gfx::VertexBuffer* buffer() const { return buffer_.get(); }

private:
    // The buffer locked over room for the vertices, flushed first when they cannot share the
    // pending draw; null when there is no room or no buffer. end() counts them and unlocks.
    void* begin(int32_t kind, int32_t vertexCount, Material* material);
    void end(int32_t kind, int32_t vertexCount, Material* material);
    bool draw(int32_t primitives);
    void setFixedStages(Material* material);
    void setLighting();
    void setLitLights();
    void setTransforms();
    void setDrawState(Material* material);

    uint32_t flags_ = 0;
    bool locked_ = false;
    gfx::Ref<gfx::VertexBuffer> buffer_;
    int32_t capacity_ = 0;
    int32_t written_ = 0;
    int32_t drawn_ = 0;
    int32_t kind_ = None;
    Material* material_ = nullptr;
    bool litLightsFilled_ = false;
    std::array<gfx::Light, 3> litLights_{};
};

} // namespace qm
