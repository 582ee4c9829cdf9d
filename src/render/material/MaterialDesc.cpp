/*
 * Stores and loads material descriptions, and checks that their textures exist. The fixed block
 * passes through memory, so its fields are coded one at a time while the stream sees a single
 * transfer of kBlockSize bytes; the four handles follow in order. write and read must list the
 * same fields in the same order, because nothing in the data names them.
 */
#include "render/material/MaterialDesc.h"

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "render/texture/TextureRegistry.h"

namespace qm {

namespace {

// Follows the order of Material::Slot, whose values allocateSlot passes in. The first four also
// match HandleSlot, which validateTextures relies on.
constexpr const char* kSlotNames[] = {"Diffuse", "Lightmap", "Environment", "Terrain", "Specular",
                                      "NormalMap", "HeightMap", "TerainSpecular", "TerainNormalMap",
                                      "TerainHeightMap"};

} // namespace

const char* MaterialDesc::slotName(int32_t slot)
{
    return slot >= 0 && slot < int32_t(std::size(kSlotNames)) ? kSlotNames[slot] : "";
}

// The handles and padding bytes are left alone too, so a reused description still names its old
// textures.
void MaterialDesc::reset()
{
    kind = 3;
    colorGroup = 0;
    storedByte = 0;
    envFactor = {0.5f, 0.5f, 0.5f};
    specularFactor = {0.5f, 0.5f, 0.5f};
    gloss = 1.0f;
    extraPasses = 0;
    blended = 0;
    opacity = 1.0f;
    forceAlpha = 0;
    stored56 = 1;
    alphaTest = 0;
    specialBlending = 0;
    parallaxAmount = 0.0f;
    boneCount = 0;
    tilingA = 0.0f;
    tilingB = 0.0f;
    stored96 = 1;
}

int32_t MaterialDesc::write(DataStream& stream) const
{
    MemoryStream block;
    StreamWriter out(block);
    out.i32(kind).i32(colorGroup).u8(storedByte).bytes(padding9.data(), 3);
    for (float f : envFactor)
        out.f32(f);
    for (float f : specularFactor)
        out.f32(f);
    out.f32(gloss).i32(extraPasses).u8(blended).bytes(padding45.data(), 3).f32(opacity).u8(forceAlpha);
    out.bytes(padding53.data(), 3);
    out.i32(stored56).i32(alphaTest).i32(specialBlending).f32(parallaxAmount).i32(boneCount);
    out.f32(tilingA).f32(tilingB);
    for (uint32_t w : stored84)
        out.u32(w);
    out.i32(stored96).f32(waveAAngle).f32(waveBAngle).f32(waveAStrength).f32(waveBStrength);
    if (!out.ok())
        return out.result();

    // Reached only when every field was coded, so a coding error leaves the target stream
    // untouched.
    int32_t total = stream.write(block.data(), kBlockSize);
    if (total < 0)
        return total;
    for (const TextureHandle& h : handles) {
        // Each handle starts with a presence byte, and an unused one is that byte alone: a
        // description without textures takes 116 + 4 = 120 bytes.
        const uint8_t present = h.used() ? 1 : 0;
        int32_t r = stream.write(&present, 1);
        if (r < 0)
            return r;
        total += r;
        if (!present)
            continue;
        r = h.writeRecord(stream);
        if (r < 0)
            return r;
        total += r;
    }
    return total;
}

int32_t MaterialDesc::read(DataStream& stream)
{
    uint8_t bytes[kBlockSize];
    const int32_t got = stream.read(bytes, kBlockSize);
    // A short block counts as failure: 100 bytes give -1, while a negative stream result is passed
    // on. No field has changed yet.
    if (got != kBlockSize)
        return got < 0 ? got : -1;

    MemoryStream block(static_cast<const void*>(bytes), kBlockSize);
    StreamReader in(block);
    kind = in.i32();
    colorGroup = in.i32();
    storedByte = in.u8();
    in.bytes(padding9.data(), 3);
    for (float& f : envFactor)
        f = in.f32();
    for (float& f : specularFactor)
        f = in.f32();
    gloss = in.f32();
    extraPasses = in.i32();
    blended = in.u8();
    in.bytes(padding45.data(), 3);
    opacity = in.f32();
    forceAlpha = in.u8();
    in.bytes(padding53.data(), 3);
    stored56 = in.i32();
    alphaTest = in.i32();
    specialBlending = in.i32();
    parallaxAmount = in.f32();
    boneCount = in.i32();
    tilingA = in.f32();
    tilingB = in.f32();
    for (uint32_t& w : stored84)
        w = in.u32();
    stored96 = in.i32();
    waveAAngle = in.f32();
    waveBAngle = in.f32();
    waveAStrength = in.f32();
    waveBStrength = in.f32();

    int32_t total = got;
    for (TextureHandle& h : handles) {
        // Cleared first so that nothing of an earlier description remains. If a later handle
        // fails, the block's fields and the handles before it already hold new values.
        h.clear();
        const int32_t r = h.read(stream);
        if (r < 0)
            return r;
        total += r;
    }
    return total;
}

bool MaterialDesc::validateTextures() const
{
    TextureRegistry* registry = TextureRegistry::current();
    bool ok = true;
    for (int32_t i = 0; i < kHandles; ++i) {
        const TextureHandle& h = handles[size_t(i)];
        if (!h.used())
            continue;
        // Without a registry every used handle counts as missing.
        if (!registry || !registry->exists(h.name(), TextureRegistry::kByFile)) {
            Log::error("Invalid texture [%s]", slotName(i));
            ok = false;
        }
    }
    return ok;
}

} // namespace qm
