#pragma once

namespace qm::phys::bullet {

// Makes contacts combine the two actors' friction and restitution by their materials'
// combine modes (the higher mode of the two wins) instead of the backend's product.
// Process-wide; installing again changes nothing.
void installMaterialCombiners();

} // namespace qm::phys::bullet
