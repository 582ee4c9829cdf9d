#pragma once

#include <string>

namespace qm {
class KzPhysicsModelData;
}

namespace qm::mkdata {

// Physics model data from lines (# starts a comment):
//   rigit box|capsule|sphere|convex|mesh ID SIZES... [options]
//       box: SX SY SZ (half sizes); capsule: HEIGHT RADIUS; sphere: RADIUS; convex, mesh: none
//       options: at X Y Z, group G, mass M, damping LINEAR ANGULAR, maxspin W, bone NAME,
//                material NAME (repeatable), flags static,trigger,controller,swept,modelLink,...
//   vertex X Y Z                     (of the last rigit)
//   triangle A B C [SLOT]            (of the last rigit)
//   joint TYPE ID ELEMENT0 ELEMENT1 [anchor0 X Y Z] [anchor1 X Y Z] [axis X Y Z]
//       [flags limit,spring,motor,collision,...] [limits MAXFORCE MAXTORQUE]
//       TYPE: spherical, revolute, prismatic, cylindrical, fixed, distance, pointplane,
//       pointline, pulley
// False with a message naming the line; a rigit the engine would refuse to build (RigitBounds.h)
// is refused with its line and what is out of bounds.
bool buildPhysicsModel(const std::string& text, KzPhysicsModelData& data, std::string& error);

} // namespace qm::mkdata
