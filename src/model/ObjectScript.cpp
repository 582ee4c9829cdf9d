/*
 * Carries out script calls on a model: elements, links, actions, controllers, teleporting and
 * animation queries. Elements are reached in two ways: calls that change or test one look it up by
 * name among the model's runtime elements, while the counting and naming calls go by index into
 * the loaded mesh resource. The triangle and material counts join the two, taking the detail level
 * from the runtime element with the same index. Calls that alter what is shown or where the model
 * hangs also refresh the skeleton or lighting that depends on it.
 */
#include "model/ObjectScript.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "model/KzModelDefault.h"
#include "model/Model.h"
#include "model/ModelController.h"
#include "model/ModelElement.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"

#include <algorithm>
#include <cctype>

namespace qm::ObjectScript {

namespace {

// The text in what goes in front of the log message to tell which script call failed. The pointer
// belongs to the model.
ModelElement* element(Model& model, const std::string& name, const char* what)
{
    const int32_t index = model.findElement(name.c_str());
    if (index < 0 || size_t(index) >= model.elements().size()) {
        Log::error("%sCan't find element with name [%s] in model [%s]", what, name.c_str(), model.displayName());
        return nullptr;
    }
    return model.elements()[size_t(index)].get();
}

// The resource element of the index, or null when the resource is not loaded or the
// index is out of range.
KzModelElement* resourceElement(Model& model, int32_t index)
{
    KzModelDefault* data = model.dataLoaded() ? model.meshData() : nullptr;
    if (!data || index < 0 || size_t(index) >= data->elements.size())
        return nullptr;
    return data->elements[size_t(index)].get();
}

} // namespace

bool elementHide(Model& model, const std::string& name)
{
    Log::info("Script call: Hide element [%s] for model [%s]", name.c_str(), model.displayName());
    ModelElement* e = element(model, name, "ELEMENT_HIDE: ");
    return e && e->setVisible(false);
}

bool elementShow(Model& model, const std::string& name)
{
    Log::info("Script call: Show element [%s] for model [%s]", name.c_str(), model.displayName());
    ModelElement* e = element(model, name, "ELEMENT_SHOW: ");
    if (!e)
        return false;
    const bool ok = e->setVisible(true);
    // Showing an element also brings the skeleton up to date and marks the lights and their set
    // for renewal, whether or not setVisible succeeded.
    model.synchronizeSkeleton();
    model.setFlags(model.flags() | Model::kLightSetDirty | Model::kLightsDirty);
    return ok;
}

// Tests the element's own shown flag; the visibility of the whole model plays no part.
bool elementVisible(Model& model, const std::string& name)
{
    ModelElement* e = element(model, name, "ELEMENT_VISIBLE: ");
    return e && (e->flags & ModelElement::kShown);
}

bool setElementTexture(Model& model, const std::string& name, int32_t set)
{
    ModelElement* e = element(model, name, "");
    if (!e)
        return false;
    if (e->textureSet() != set) {
        const uint32_t both = ModelElement::kPushed | ModelElement::kShown;
        // An element that is both pushed and shown is popped under its old texture set and pushed
        // again under the new one, so push and pop each see a matching set. In any other state
        // only the set number changes.
        const bool repush = (e->flags & both) == both;
        if (repush)
            e->pop();
        e->setTextureSet(set);
        if (repush)
            e->push();
        model.synchronizeSkeleton();
    }
    model.lightingChanged();
    return true;
}

// The state is held twice in each element, as a flag bit and as a bool, and both have to change
// together.
void highlight(Model& model, bool on)
{
    for (std::unique_ptr<ModelElement>& e : model.elements()) {
        e->flags = on ? e->flags | ModelElement::kHighlighted : e->flags & ~ModelElement::kHighlighted;
        e->highlighted = on;
    }
}

bool linkObject(Model& model, const std::string& objectName, const std::string& bone)
{
    GameObject* target = model.host().findObject(model, objectName.c_str());
    if (!target) {
        Log::error("Can't find game object with name [%s]", objectName.c_str());
        return Log::error("Object  [%s] link: Can't find parent object [%s] to link", model.displayName(),
                          objectName.c_str());
    }
    std::string boneName = bone;
    // Without a bone name the link goes to the first bone in this model's skeleton order, and
    // kRootLinked records that choice. The order is read only after synchronize, and an empty
    // skeleton leaves the name empty, which reaches the link as null.
    if (boneName.empty()) {
        AnimationSkeleton& skeleton = model.skeleton();
        skeleton.synchronize();
        if (!skeleton.order().empty())
            boneName = skeleton.bones()[size_t(skeleton.order().front())].name;
        model.setFlags(model.flags() | Model::kRootLinked);
    }
    if (!model.link().set(boneName.empty() ? nullptr : boneName.c_str(), target, Pose{}))
        return Log::error("Object [%s] link: Fail link to [%s] bone [%s]", model.displayName(), objectName.c_str(),
                          boneName.c_str());
    model.lightingChanged();
    return true;
}

bool unlink(Model& model)
{
    model.setFlags(model.flags() & ~Model::kRootLinked);
    // An empty link record: no target, no bone.
    MemoryStream empty;
    // The fields must keep the order and widths that the link's read expects: a 32-bit zero, a
    // default pose, then a 16-bit zero.
    StreamWriter out(empty);
    out.u32(0);
    writePose(out, Pose{});
    out.u16(0);
    // Writing left the position at the end; reading has to start at the front.
    empty.setPosition(0);
    return model.link().read(empty) >= 0;
}

int32_t actionCount(Model& model)
{
    return int32_t(model.actions().zones.size());
}

std::string actionName(Model& model, int32_t index)
{
    const auto& zones = model.actions().zones;
    return index >= 0 && size_t(index) < zones.size() ? zones[size_t(index)].name : "INVALID INDEX";
}

bool actionValid(Model& model, int32_t index)
{
    return model.actions().valid(index);
}

// Counts the elements of the mesh resource, not the runtime ones, and gives 0 until the data is
// loaded.
int32_t elementCount(Model& model)
{
    KzModelDefault* data = model.dataLoaded() ? model.meshData() : nullptr;
    return data ? int32_t(data->elements.size()) : 0;
}

std::string elementName(Model& model, int32_t index)
{
    // Tested first so that a model still without data can be told apart from a bad index.
    if (!model.dataLoaded())
        return "NOT LOADED";
    KzModelElement* e = resourceElement(model, index);
    return e ? e->name : "INVALID INDEX";
}

int32_t elementTriangles(Model& model, int32_t index)
{
    KzModelElement* e = resourceElement(model, index);
    if (!e)
        return 0;
    // The level currently in use, or 0 when the model has no runtime element at this index.
    const int32_t level = size_t(index) < model.elements().size() ? model.elements()[size_t(index)]->currentLevel : 0;
    uint64_t indices = 0;
    for (const MeshSubset& subset : e->levels[size_t(level)].subsets)
        indices += subset.indexCount;
    // Three indices make a triangle: subsets of 300 and 150 indices give 150. The sum is 64 bits
    // wide so that adding the subsets does not overflow.
    return int32_t(indices / 3);
}

int32_t elementMaterials(Model& model, int32_t index)
{
    KzModelElement* e = resourceElement(model, index);
    if (!e)
        return 0;
    const int32_t level = size_t(index) < model.elements().size() ? model.elements()[size_t(index)]->currentLevel : 0;
    return int32_t(e->levels[size_t(level)].subsets.size());
}

bool teleport(Model& model, const std::string& waypoint, float distance)
{
    Pose pose;
    if (!model.host().findPointWaypoint(model, waypoint.c_str(), pose))
        return Log::error("Required waypoint with name [%s] to execute TELEPORT for object [%s]", waypoint.c_str(),
                          model.displayName());
    // Row 0 of the rotation is the X axis: from a waypoint at (10, 0, 5) without rotation, a
    // distance of 2 leads to (12, 0, 5). A negative distance goes the other way.
    pose.translation = pose.translation + pose.rotation.row[0] * distance;
    model.moveToPose(pose);
    if (ModelController* controller = model.controller())
        controller->cancelMove();
    return true;
}

double animPeriod(Model& model)
{
    return model.animation() ? model.animation()->layerTime(ModelAnimation::BODY) : 0.0;
}

double animPosition(Model& model)
{
    return model.animation() ? model.animation()->channelPosition() : 0.0;
}

float animDirection(Model& model)
{
    return model.animation() ? model.animation()->channelDirection() : 0.0f;
}

float animSpeed(Model& model)
{
    return model.animation() ? model.animation()->channelSpeed() : 0.0f;
}

int32_t animationCount(Model& model)
{
    return model.animation() ? model.animation()->animationCount() : 0;
}

std::string animationName(Model& model, int32_t index)
{
    // Without an animation the count is 0 and every index stops here, so the pointer below is used
    // only when there is one.
    if (index < 0 || index >= animationCount(model))
        return "INVALID";
    return model.animation()->animationName(index);
}

bool addControl(Model& model, const std::string& typeName)
{
    // The position in this list is the type number handed to createController, so the order must
    // not change: "Boat" is lowered to "boat" and gives 2.
    static constexpr const char* kNames[] = {"none", "character", "boat", "position"};
    std::string lower = typeName;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    for (uint32_t type = 0; type < 4; ++type)
        if (lower == kNames[type])
            return model.createController(type);
    return Log::error("Unsupported controller type");
}

} // namespace qm::ObjectScript
