#pragma once

namespace qm {

class StreamReader;
class StreamWriter;
class TextureHandle;

// A light's mask texture in its record: a presence byte, then the texture-handle record
// when the byte is not 0. A broken record fails the reader.
void readLightTexture(StreamReader& in, TextureHandle& texture);
void writeLightTexture(StreamWriter& out, const TextureHandle& texture);

} // namespace qm
