/*
 * Keeps a sprite model's list of screen rectangles and moves it to and from the stream or into
 * XML. Everything lives in the header pass: a count followed by that many sprites, whose fields
 * SpriteElement reads and writes in one fixed order. The data pass transfers nothing.
 */
#include "model/KzModelSprite.h"

#include "core/log/Log.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "core/xml/XmlNode.h"

#include <cmath>

namespace qm {

void SpriteElement::read(StreamReader& in)
{
    id = readName16(in);
    texture = readName16(in);
    // Stored as unsigned 16 bits; the cast restores the sign, so 0xFFFF becomes -1, and write
    // casts the other way.
    x = int16_t(in.u16());
    y = int16_t(in.u16());
    dx = int16_t(in.u16());
    dy = int16_t(in.u16());
    depth = in.f32();
    spriteFlags = in.u32();
}

void SpriteElement::write(StreamWriter& out) const
{
    writeName16(out, id);
    writeName16(out, texture);
    out.u16(uint16_t(x)).u16(uint16_t(y)).u16(uint16_t(dx)).u16(uint16_t(dy)).f32(depth).u32(spriteFlags);
}

int32_t KzModelSprite::read(DataStream& stream, bool isHeader, const char* modelName)
{
    // Zero bytes is success here, and the sprites read with the header stay in place.
    if (!isHeader)
        return 0;
    const int32_t start = stream.tell();
    StreamReader in(stream);
    sprites.clear();
    // The count is read against the smallest stored sprite, 2 + 2 + 8 + 4 + 4 = 20 bytes.
    sprites.resize(in.count(SpriteElement::kMinBytes));
    for (SpriteElement& sprite : sprites) {
        sprite.read(in);
        // A depth becomes a render key of 100000000 - depth * 10000 in 32 bits.
        if (in.ok() && !(std::fabs(sprite.depth) <= SpriteElement::kMaxDepth)) {
            // The negated test also lands here for NaN, which compares false with everything. At
            // the limits the key is -900000000 for 100000 and 1100000000 for -100000, both within
            // a signed 32-bit integer.
            Log::error("Sprite [%s] of [%s]: depth out of range", sprite.id.c_str(), modelName ? modelName : "");
            // Marks the reader as failed, so the whole read returns -1 and later sprites skip the
            // depth check.
            in.fail();
        }
    }
    return in.ok() ? stream.tell() - start : -1;
}

int32_t KzModelSprite::write(DataStream& stream, bool isHeader)
{
    if (!isHeader)
        return 0;
    StreamWriter out(stream);
    out.u32(uint32_t(sprites.size()));
    for (const SpriteElement& sprite : sprites)
        sprite.write(out);
    return out.result();
}

bool KzModelSprite::release(int32_t /*argument*/)
{
    sprites.clear();
    return true;
}

void KzModelSprite::writeXml(XmlNode& parent) const
{
    XmlNode& elements = parent.addChild("elements");
    elements.addTextChild("count", "%i", int32_t(sprites.size()));
    for (const SpriteElement& sprite : sprites) {
        XmlNode& node = elements.addChild("sprite");
        node.setAttribute("id", "%s", sprite.id.c_str());
        node.setAttribute("texture", "%s", sprite.texture.c_str());
        node.setAttribute("x", "%i", int32_t(sprite.x));
        node.setAttribute("y", "%i", int32_t(sprite.y));
        node.setAttribute("dx", "%i", int32_t(sprite.dx));
        node.setAttribute("dy", "%i", int32_t(sprite.dy));
        node.setAttribute("depth", "%f", double(sprite.depth));
        // Flags are written as empty child nodes; a missing node means the bit is clear.
        if (sprite.spriteFlags & SpriteElement::kAnimated)
            node.addChild("animated");
        if (sprite.spriteFlags & SpriteElement::kHasAlpha)
            node.addChild("has-alpha");
    }
}

} // namespace qm
