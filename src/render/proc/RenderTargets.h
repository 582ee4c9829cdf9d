#pragma once

namespace qm {

class RenderTargetContext;
class TextureRegistry;

// Puts the render targets and screenshot targets in the registry under their fixed names;
// nothing is allocated.
void registerRenderTargets(TextureRegistry& registry, RenderTargetContext& context);

} // namespace qm
