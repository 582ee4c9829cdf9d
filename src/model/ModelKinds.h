#pragma once

namespace qm {

class ModelFactory;

// Registers the kinds the model library defines: 0 (meshes) and 1 (screen sprites).
void registerBuiltInModelKinds(ModelFactory& factory);

} // namespace qm
