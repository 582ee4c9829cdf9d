#pragma once

namespace qm {

class ModelFactory;
struct ModelServices;

// Registers the kinds the model library defines: 0 (meshes, made with the services, which
// must outlive the factory) and 1 (screen sprites).
void registerBuiltInModelKinds(ModelFactory& factory, const ModelServices* services);

} // namespace qm
