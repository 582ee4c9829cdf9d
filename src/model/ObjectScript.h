#pragma once

#include <cstdint>
#include <string>

struct lua_State;

namespace qm {

class Model;

// What the script class "Object" does with a model; every failure is logged and answered
// with false, 0 or a placeholder text.
namespace ObjectScript {

bool elementHide(Model& model, const std::string& element);
bool elementShow(Model& model, const std::string& element);
bool elementVisible(Model& model, const std::string& element);
bool setElementTexture(Model& model, const std::string& element, int32_t set);
void highlight(Model& model, bool on);
bool linkObject(Model& model, const std::string& object, const std::string& bone);
bool unlink(Model& model);
// "none", "character", "boat" or "position" in any case; "none" removes the controller.
bool addControl(Model& model, const std::string& typeName);
int32_t actionCount(Model& model);
std::string actionName(Model& model, int32_t index);
bool actionValid(Model& model, int32_t index);
int32_t elementCount(Model& model);
std::string elementName(Model& model, int32_t index);
int32_t elementTriangles(Model& model, int32_t index);
int32_t elementMaterials(Model& model, int32_t index);
// Places the model at the point waypoint, moved by distance along its X axis.
bool teleport(Model& model, const std::string& waypoint, float distance);
// The body layer's remaining time and its first channel-0 animation; 0 without one.
double animPeriod(Model& model);
double animPosition(Model& model);
float animDirection(Model& model);
float animSpeed(Model& model);
int32_t animationCount(Model& model);
// "INVALID" outside 0..count-1.
std::string animationName(Model& model, int32_t index);

bool hideSprite(Model& model, const std::string& sprite);
bool showSprite(Model& model, const std::string& sprite);
bool isOnPathGrid(Model& model);
bool isInCameraArea(Model& model);
double voice(Model& model, const std::string& sound);

} // namespace ObjectScript

// The class "Object" on handles of models.
void registerObjectScriptClass(lua_State* state);

} // namespace qm
