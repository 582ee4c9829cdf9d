#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/physics/Descs.h"

namespace qm::phys {

// Cooks a mesh into bytes that Sdk::createMesh takes (our own little-endian format);
// false, and nothing appended, for an invalid descriptor.
bool cookMesh(const MeshDesc& desc, std::vector<std::uint8_t>& out);
// Reads cooked bytes back; false for bytes that are short, inconsistent or not a mesh.
bool readCookedMesh(std::span<const std::uint8_t> bytes, MeshDesc& out);

} // namespace qm::phys
