#pragma once

#include "model/KzModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm {

class StreamReader;
class StreamWriter;

// One flat textured screen rectangle of a sprite model.
struct SpriteElement {
    static constexpr uint32_t kAnimated = 1u << 0;
    static constexpr uint32_t kHasAlpha = 1u << 1;
    static constexpr uint64_t kMinBytes = 2 + 2 + 8 + 4 + 4;
    // Depths beyond 100 km either way are refused.
    static constexpr float kMaxDepth = 100000.0f;

    std::string id;
    std::string texture;
    int16_t x = 0;
    int16_t y = 0;
    int16_t dx = 0;
    int16_t dy = 0;
    float depth = 0.0f;
    uint32_t spriteFlags = 0;

    void read(StreamReader& in);
    void write(StreamWriter& out) const;
};

// The sprite model (kind 1): a list of screen sprites in the header; its data part is empty.
class KzModelSprite : public KzModel {
public:
    ~KzModelSprite() override = default;

    uint32_t kind() const override { return KIND_SPRITE; }
    void writeXml(XmlNode& parent) const override;
    bool release(int32_t argument) override;
    int32_t read(DataStream& stream, bool isHeader, const char* modelName) override;
    int32_t write(DataStream& stream, bool isHeader) override;

    std::vector<SpriteElement> sprites;
};

} // namespace qm
