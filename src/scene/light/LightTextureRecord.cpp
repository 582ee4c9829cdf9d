/*
 * Moves a light's mask texture between its handle and the stream, turning negative results into
 * reader or writer failure.
 */
#include "scene/light/LightTextureRecord.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "render/texture/TextureHandle.h"

namespace qm {

void readLightTexture(StreamReader& in, TextureHandle& texture)
{
    if (in.ok() && texture.read(in.stream()) < 0)
        in.fail();
}

void writeLightTexture(StreamWriter& out, const TextureHandle& texture)
{
    // The presence byte is written even for an unused texture, since the reader expects one.
    out.u8(texture.used() ? 1 : 0);
    if (!out.ok() || !texture.used())
        return;
    const int32_t written = texture.writeRecord(out.stream());
    if (written < 0)
        out.fail(written);
}

} // namespace qm
