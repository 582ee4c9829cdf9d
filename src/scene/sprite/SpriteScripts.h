#pragma once

#include <string>

namespace qm {

class Particle;
class Sprite;

// What the script classes "Sprite" and "Particle" do with sprites, apart from the binding.
bool spriteElementShow(Sprite& sprite, const char* element, bool show);
bool spriteElementVisible(Sprite& sprite, const char* element);
int32_t spriteElementCount(const Sprite& sprite);
std::string spriteElementName(const Sprite& sprite, int32_t index);
// The name of a listed object ("none" when gone or the index is outside the list).
std::string spriteListedName(Sprite& sprite, bool particles, int32_t index);
// Hides (visible false) or shows the named model of the scene while the sprite's screen is on.
bool spriteObjectVisible(Sprite& sprite, const char* object, bool visible);
bool spriteParticleVisible(Sprite& sprite, const char* particle, bool visible);
// Adds the particle to the named sprite's particle hide list (hide) or removes it.
bool particleSpriteHide(Particle& particle, const char* sprite, bool hide);

} // namespace qm
