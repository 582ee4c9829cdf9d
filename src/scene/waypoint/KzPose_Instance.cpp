/*
 * Holds the data side of waypoints that place an object: their binary, text and XML forms,
 * copying, and the setters an editor-like caller uses. Text records are read key by key in the
 * order they are written, and a missing key may end the record without an error. The binary form
 * carries the object handle and the text form does not. Setters change the stored field first and
 * then, if asked, call refresh() or applyToInstance() to carry the change over to the placed
 * object.
 */
#include "scene/waypoint/KzPose_Instance.h"

#include <cmath>

#include "core/math/MathStream.h"
#include "core/math/PoseXml.h"
#include "core/stream/RecordNames.h"
#include "core/text/StringHelper.h"
#include "core/xml/XmlNode.h"
#include "scene/data/SceneFloats.h"
#include "scene/waypoint/WaypointTextReader.h"

namespace qm {
namespace {

constexpr size_t kSizeBytes = 12;
// Shared by the model waypoints and not owned, so the source must outlive its use here. Null turns
// the guessing of animations off.
const ResourceNameSource* animationSource = nullptr;

// A key that is missing ends the record successfully; only a bad value fails it.
bool endsRecord(int32_t lineResult, int32_t& result)
{
    if (lineResult == 0)
        return false;
    // Keeps -1 as the failure and turns any other non-zero result into 0. A line that was read
    // leaves result untouched.
    result = lineResult == -1 ? -1 : 0;
    return true;
}

// Null when the other waypoint is of another kind. The cast also accepts classes derived from
// Kind, so a base class as Kind matches more than one waypoint type.
template <typename Kind>
Kind* sameKind(KzPose& other)
{
    return dynamic_cast<Kind*>(&other);
}

} // namespace

// Passes false so that resizing a placed object does not restart its animations. The size is kept
// even when there is no object to apply it to.
bool KzPose_Instance::setSize(const Vector3& value)
{
    size = value;
    applyToInstance(false);
    return true;
}

// Moves the object from the other waypoint, which then holds no handle, so the two never both
// release it. A handle held here before is overwritten, not released.
bool KzPose_Instance::takeInstance(KzPose& other)
{
    auto* source = sameKind<KzPose_Instance>(other);
    if (!source)
        return false;
    handle = source->handle;
    source->handle = 0;
    return true;
}

const char* KzPose_Instance::outOfRange() const
{
    if (const char* what = KzPose::outOfRange())
        return what;
    return withinScene(size) ? nullptr : "size";
}

// Mirrored sizes lose their sign: (-2, 1, -0.5) becomes (2, 1, 0.5).
void KzPose_Instance::makeSizeNonNegative()
{
    size = {std::fabs(size.x), std::fabs(size.y), std::fabs(size.z)};
}

void KzPose_Instance::readSizeLine(WaypointTextReader& reader, int32_t& result)
{
    result = readFieldsLine(reader, "size", kSizeBytes, [&](StreamReader& in) { size = readVectorUnchecked(in); });
    makeSizeNonNegative();
    // Only a size that was really read is checked. When the line is missing, result keeps the
    // reader's code and the caller decides whether that ends the record.
    if (result == 0 && !withinScene(size))
        result = reader.refuse(name, "size");
}

// Returns the new element so that callers can add their own attributes after the common ones and
// the size.
XmlNode& KzPose_Instance::exportWithSize(XmlNode& parent, std::string_view node) const
{
    XmlNode& element = exportCommon(parent, node);
    writeVectorXml("size", element, size);
    return element;
}

// Trigger: size first, then the handle.

void KzPose_Trigger::writeBinaryPart(StreamWriter& out) const
{
    writeVector(out, size);
    out.u32(handle);
}

// The size is made non-negative only after the whole record is taken, so the stream position does
// not depend on its value.
void KzPose_Trigger::readBinaryPart(StreamReader& in)
{
    size = readVectorUnchecked(in);
    handle = in.u32();
    makeSizeNonNegative();
}

void KzPose_Trigger::writeTextPart(std::string& out) const
{
    appendFieldsLine(out, "size", [&](StreamWriter& w) { writeVector(w, size); });
}

int32_t KzPose_Trigger::readTextPart(WaypointTextReader& reader)
{
    int32_t result = 0;
    readSizeLine(reader, result);
    return result == -1 ? -1 : 0;
}

void KzPose_Trigger::copyTo(KzPose& other) const
{
    if (auto* target = sameKind<KzPose_Trigger>(other)) {
        target->size = size;
        // The copy gets no trigger of its own: sharing the handle would let either waypoint remove
        // the other's trigger.
        target->handle = 0;
    }
}

// Model

void KzPose_Model::writeBinaryPart(StreamWriter& out) const
{
    out.u32(handle);
    writeVector(out, size);
    out.i32(textureSet);
    writeName16(out, modelName);
    writeName16(out, animation);
    writeName16(out, faceAnimation);
}

// The handle comes before the size here, the reverse of the trigger layout. The three names follow
// in the order they were written.
void KzPose_Model::readBinaryPart(StreamReader& in)
{
    handle = in.u32();
    size = readVectorUnchecked(in);
    textureSet = in.i32();
    modelName.clear();
    animation.clear();
    faceAnimation.clear();
    modelName = readName16(in);
    animation = readName16(in);
    faceAnimation = readName16(in);
    makeSizeNonNegative();
}

void KzPose_Model::writeTextPart(std::string& out) const
{
    appendFieldsLine(out, "size", [&](StreamWriter& w) { writeVector(w, size); });
    appendTextLine(out, "model", modelName);
    appendTextLine(out, "animation", animation);
    appendTextLine(out, "face-animation", faceAnimation);
    appendFieldsLine(out, "texture", [&](StreamWriter& w) { w.i32(textureSet); });
}

// Size and model name are needed to go on: if either key is missing, the record ends successfully
// with the later fields unchanged.
int32_t KzPose_Model::readTextPart(WaypointTextReader& reader)
{
    int32_t result = 0;
    readSizeLine(reader, result);
    if (endsRecord(result, result))
        return result;
    std::string text;
    if (endsRecord(reader.value("model", text), result))
        return result;
    modelName = recordName(text);
    // The animations may be left out; the next key is tried then.
    if (reader.value("animation", text) == 0)
        animation = recordName(text);
    if (reader.value("face-animation", text) == 0)
        faceAnimation = recordName(text);
    // The return value does not matter on the last key. The call is made for result, which becomes
    // -1 on a bad value and stays 0 when the key is missing.
    endsRecord(readFieldsLine(reader, "texture", 4, [&](StreamReader& in) { textureSet = in.i32(); }), result);
    return result;
}

// Scales the rotation rows only, not the position. With size (2, 0, 1), row 0 is doubled, row 1 is
// skipped and row 2 is multiplied by 1.
Pose KzPose_Model::placement() const
{
    Pose placed = pose;
    const float scale[3] = {size.x, size.y, size.z};
    for (int axis = 0; axis < 3; ++axis)
        if (scale[axis] != 0.0f)
            placed.rotation.row[axis] = placed.rotation.row[axis] * scale[axis];
    return placed;
}

bool KzPose_Model::setTextureSet(int32_t value, bool refreshNow)
{
    textureSet = value;
    if (refreshNow)
        refresh();
    return true;
}

bool KzPose_Model::setResourceName(std::string_view text, bool refreshNow)
{
    modelName = recordName(text);
    // An animation that is already set is kept when the model changes; only an empty one is filled
    // by a guess.
    if (animation.empty() && animationSource) {
        NameList candidates;
        StringHelper::listGroupResources(2, candidates, *animationSource);
        animation = guessAnimation(modelName, candidates);
    }
    if (refreshNow)
        refresh();
    return true;
}

bool KzPose_Model::setAnimation(std::string_view text, bool refreshNow)
{
    animation = recordName(text);
    if (refreshNow) {
        refresh();
        // refresh() ends by applying without animations, so a model that stays placed needs this
        // second call to start the new one.
        applyToInstance(true);
    }
    return true;
}

bool KzPose_Model::setFaceAnimation(std::string_view text, bool refreshNow)
{
    faceAnimation = recordName(text);
    if (refreshNow) {
        refresh();
        applyToInstance(true);
    }
    return true;
}

void KzPose_Model::exportXml(XmlNode& parent) const
{
    XmlNode& element = exportWithSize(parent, "model");
    element.setAttribute("model", "%s", modelName.c_str());
    element.setAttribute("animation", "%s", animation.c_str());
    element.setAttribute("face-animation", "%s", faceAnimation.c_str());
    element.setAttribute("textureSet", "%i", textureSet);
}

void KzPose_Model::copyTo(KzPose& other) const
{
    if (auto* target = sameKind<KzPose_Model>(other)) {
        // Unlike a trigger copy, this one shares the handle, so both waypoints name the same
        // object afterwards.
        target->handle = handle;
        target->size = size;
        target->textureSet = textureSet;
        target->modelName = modelName;
        target->animation = animation;
    }
}

void KzPose_Model::setAnimationSource(const ResourceNameSource* source)
{
    animationSource = source;
}

// Particle and light

void KzPose_Named::writeBinaryPart(StreamWriter& out) const
{
    out.u32(handle);
    writeVector(out, size);
    writeName8(out, resourceName);
}

void KzPose_Named::readBinaryPart(StreamReader& in)
{
    handle = in.u32();
    size = readVectorUnchecked(in);
    resourceName = readName8(in);
    makeSizeNonNegative();
}

void KzPose_Named::writeTextPart(std::string& out) const
{
    appendFieldsLine(out, "size", [&](StreamWriter& w) { writeVector(w, size); });
    appendTextLine(out, nameKey(), resourceName);
}

// The name is optional: without its key, resourceName keeps its value.
int32_t KzPose_Named::readTextPart(WaypointTextReader& reader)
{
    int32_t result = 0;
    readSizeLine(reader, result);
    if (endsRecord(result, result))
        return result;
    std::string text;
    if (reader.value(nameKey(), text) == 0)
        resourceName = recordName(text);
    return 0;
}

bool KzPose_Named::setResourceName(std::string_view text, bool refreshNow)
{
    resourceName = recordName(text);
    if (refreshNow)
        refresh();
    return true;
}

void KzPose_Named::copyTo(KzPose& other) const
{
    auto* target = sameKind<KzPose_Named>(other);
    // Particle and light both pass the cast to their common base, so the types are compared to
    // keep a light's name out of a particle.
    if (target && target->getType() == getType()) {
        target->size = size;
        target->handle = handle;
        target->resourceName = resourceName;
    }
}

} // namespace qm
