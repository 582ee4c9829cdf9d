#pragma once

#include "platform/gfx/Device.h"

#include "core/log/Log.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace qm {

// The device vertex declarations of the 25 mesh stream kinds, held by the render core.
// A fixed-pipeline device gets each kind's fall-back layout (a prefix of the kind's own).
// Kept in one header because the render core below this folder holds it.
class VertexDeclarationTable {
public:
    static constexpr int32_t kKinds = 25;
    static constexpr int32_t kNoFallback = 26;
    // The dynamic batch's kind: position, normal, colour, one texture coordinate pair.
    static constexpr int32_t kDcNormal = 6;

    VertexDeclarationTable() { init(); }

    static const char* kindName(int32_t kind)
    {
        static constexpr const char* kNames[kKinds] = {
            "D", "D+Weights", "DC", "DC+Weights", "D+Normal", "D+Normal+Weights", "DC+Normal",
            "DC+Normal+Weights", "D+Bump", "D+Bump+Weights", "DC+Bump", "DC+Bump+Weights", "LM",
            "LM+Weights", "LMC", "LMC+Weights", "LM+Normal", "LM+Normal+Weights", "LMC+Normal",
            "LMC+Normal+Weights", "LM+Bump", "LM+Bump+Weights", "LMC+Bump", "LMC+Bump+Weights", "TEMP"};
        return kind >= 0 && kind < kKinds ? kNames[kind] : "";
    }

    // Bytes of one vertex of the kind's declaration.
    static uint32_t stride(int32_t kind)
    {
        uint32_t bytes = 0;
        for (const gfx::VertexElement& e : elementsOf(kind))
            bytes = std::max<uint32_t>(bytes, e.offset + gfx::declTypeSize(e.type));
        return bytes;
    }

    static int32_t fallback(int32_t kind) { return kind >= 0 && kind < kKinds ? layouts()[kind].fallback : kNoFallback; }

    // The element list of a kind, closed by the end element.
    static std::vector<gfx::VertexElement> elementsOf(int32_t kind)
    {
        std::vector<gfx::VertexElement> out;
        if (kind < 0 || kind >= kKinds)
            return out;
        uint16_t offset = 0;
        for (uint8_t c : layouts()[kind].components) {
            if (c == kEnd)
                break;
            const Component& k = components()[c - 1];
            out.push_back({0, offset, k.type, gfx::DeclMethod::Default, k.usage, k.usageIndex});
            offset = uint16_t(offset + gfx::declTypeSize(k.type));
        }
        out.push_back(gfx::declEnd());
        return out;
    }

    // Clears the declarations; the element lists are static data.
    void init() { release(); }

    // Creates every declaration on the device; the first failure is logged and stops.
    bool create(gfx::Device* device, bool fixedPipeline)
    {
        if (!device)
            return false;
        for (int32_t id = 0; id < kKinds; ++id) {
            const int32_t source = fixedPipeline ? fallback(id) : id;
            if (source >= kNoFallback)
                continue;
            const std::vector<gfx::VertexElement> elements = elementsOf(source);
            if (gfx::failed(device->createVertexDeclaration(elements, declarations_[id])))
                return Log::error("Failed to create vertex declaration [%i]", id);
        }
        return true;
    }

    void release()
    {
        for (auto& d : declarations_)
            d.reset();
    }

    gfx::VertexDeclaration* declaration(int32_t kind) const
    {
        return kind >= 0 && kind < kKinds ? declarations_[kind].get() : nullptr;
    }

private:
    // Components in their fixed numbering; a layout lists them in vertex order.
    // Numbered from 1 so that the unused tail of a layout (zero) ends it.
    enum : uint8_t { kEnd, kPos, kNormal, kBinormal, kTex0, kTex1, kIndices, kWeights, kColor };
    struct Component {
        gfx::DeclType type;
        gfx::DeclUsage usage;
        uint8_t usageIndex;
    };
    struct Layout {
        std::array<uint8_t, 8> components;
        int32_t fallback;
    };

    static const std::array<Component, 8>& components()
    {
        using T = gfx::DeclType;
        using U = gfx::DeclUsage;
        static const std::array<Component, 8> table = {{{T::Float3, U::Position, 0},
                                                        {T::Float3, U::Normal, 0},
                                                        {T::Float3, U::Binormal, 0},
                                                        {T::Float2, U::TexCoord, 0},
                                                        {T::Float2, U::TexCoord, 1},
                                                        {T::UByte4, U::BlendIndices, 0},
                                                        {T::Float4, U::BlendWeight, 0},
                                                        {T::Color, U::Color, 0}}};
        return table;
    }

    static const std::array<Layout, kKinds>& layouts()
    {
        static const std::array<Layout, kKinds> table = {{
            {{kPos, kTex0}, 0},
            {{kPos, kTex0, kIndices, kWeights}, 0},
            {{kPos, kColor, kTex0}, 2},
            {{kPos, kColor, kTex0, kIndices, kWeights}, 2},
            {{kPos, kNormal, kTex0}, 4},
            {{kPos, kNormal, kTex0, kIndices, kWeights}, 4},
            {{kPos, kNormal, kColor, kTex0}, 6},
            {{kPos, kNormal, kColor, kTex0, kIndices, kWeights}, 6},
            {{kPos, kNormal, kTex0, kBinormal}, 4},
            {{kPos, kNormal, kTex0, kBinormal, kIndices, kWeights}, 4},
            {{kPos, kNormal, kColor, kTex0, kBinormal}, 6},
            {{kPos, kNormal, kColor, kTex0, kBinormal, kIndices, kWeights}, 6},
            {{kPos, kTex0, kTex1}, 12},
            {{kPos, kTex0, kTex1, kIndices, kWeights}, 12},
            {{kPos, kColor, kTex0, kTex1}, 14},
            {{kPos, kColor, kTex0, kTex1, kIndices, kWeights}, 14},
            {{kPos, kNormal, kTex0, kTex1}, 16},
            {{kPos, kNormal, kTex0, kTex1, kIndices, kWeights}, 16},
            {{kPos, kNormal, kColor, kTex0, kTex1}, 18},
            {{kPos, kNormal, kColor, kTex0, kTex1, kIndices, kWeights}, 18},
            {{kPos, kNormal, kTex0, kTex1, kBinormal}, 16},
            {{kPos, kNormal, kTex0, kTex1, kBinormal, kIndices, kWeights}, 16},
            {{kPos, kNormal, kColor, kTex0, kTex1, kBinormal}, 18},
            {{kPos, kNormal, kColor, kTex0, kTex1, kBinormal, kIndices, kWeights}, 18},
            // The temporary stream's declaration is the 36-byte layout of kind 6.
            {{kPos, kNormal, kColor, kTex0}, 24},
        }};
        return table;
    }

    std::array<gfx::Ref<gfx::VertexDeclaration>, kKinds> declarations_;
};

} // namespace qm
