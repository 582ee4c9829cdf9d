#pragma once

namespace qm {

class TextureRegistry;

// Puts the generated maps in the registry under their fixed names; nothing is allocated.
// The render targets join them where they are built.
void registerProceduralTextures(TextureRegistry& registry);

} // namespace qm
