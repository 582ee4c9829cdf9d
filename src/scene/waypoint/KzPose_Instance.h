#pragma once

#include "core/text/NameList.h"
#include "scene/waypoint/KzPose.h"

namespace qm {

class GameObject;
class ResourceNameSource;
class Scene;
class WaypointInstanceHost;

// The waypoint kinds that place a game object in the scene: they keep its size and the
// handle of the object placed or found (0 for none), which save games restore.
class KzPose_Instance : public KzPose {
public:
    bool pop(int32_t) override { return forgetInstance(); }
    bool hasInstance() const override { return handle != 0; }
    bool forgetInstance() override
    {
        handle = 0;
        return true;
    }
    bool getSize(Vector3& out) const override
    {
        out = size;
        return true;
    }
    bool setSize(const Vector3& value) override;
    bool takeInstance(KzPose& other) override;
    const char* outOfRange() const override;

    // Where waypoints place their objects; without one nothing is placed.
    static void setInstanceHost(WaypointInstanceHost* host);
    static WaypointInstanceHost* instanceHost();

    Vector3 size{1.0f, 1.0f, 1.0f};
    uint32_t handle = 0;

protected:
    // The host's current scene, or null.
    static Scene* currentScene();
    // The object the handle names, or null.
    GameObject* instance() const;

    // Sizes from files and texts are made non-negative.
    void makeSizeNonNegative();
    void readSizeLine(WaypointTextReader& reader, int32_t& result);
    XmlNode& exportWithSize(XmlNode& parent, std::string_view node) const;
};

class KzPose_Trigger final : public KzPose_Instance {
public:
    KzPose_Trigger() { size = {0.5f, 0.35f, 0.5f}; }
    uint32_t getType() const override { return TYPE_TRIGGER; }
    bool push() override;
    bool createInstance() override;
    bool releaseInstance() override;
    void writeBinaryPart(StreamWriter& out) const override;
    void readBinaryPart(StreamReader& in) override;
    void writeTextPart(std::string& out) const override;
    int32_t readTextPart(WaypointTextReader& reader) override;
    void exportXml(XmlNode& parent) const override { exportWithSize(parent, "trigger"); }
    void copyTo(KzPose& other) const override;
};

class KzPose_Model final : public KzPose_Instance {
public:
    uint32_t getType() const override { return TYPE_MODEL; }
    bool push() override;
    bool refresh() override;
    bool createInstance() override;
    bool releaseInstance() override;
    bool applyToInstance(bool withAnimations) override;
    bool clearInstanceFlag() override;
    void writeBinaryPart(StreamWriter& out) const override;
    void readBinaryPart(StreamReader& in) override;
    void writeTextPart(std::string& out) const override;
    int32_t readTextPart(WaypointTextReader& reader) override;
    int32_t getTextureSet() const override { return textureSet; }
    bool setTextureSet(int32_t value, bool refreshNow) override;
    std::string_view getResourceName() const override { return modelName; }
    bool setResourceName(std::string_view text, bool refreshNow) override;
    std::string_view getAnimation() const override { return animation; }
    bool setAnimation(std::string_view text, bool refreshNow) override;
    std::string_view getFaceAnimation() const override { return faceAnimation; }
    bool setFaceAnimation(std::string_view text, bool refreshNow) override;
    void exportXml(XmlNode& parent) const override;
    void copyTo(KzPose& other) const override;

    // The pose with its axes scaled by the size, where the model is placed; an axis of
    // size 0 keeps its unit length, so the placement never degenerates.
    Pose placement() const;

    // The animation names a new model name is matched against (animation resources);
    // without one no animation is guessed.
    static void setAnimationSource(const ResourceNameSource* source);
    // The animation guessed for a model name from the candidates, or empty.
    static std::string guessAnimation(std::string_view modelName, const NameList& candidates);

    int32_t textureSet = 0;
    std::string modelName;
    std::string animation;
    std::string faceAnimation;
};

// Particle and light waypoints share one layout: the placed resource's name.
class KzPose_Named : public KzPose_Instance {
public:
    void writeBinaryPart(StreamWriter& out) const override;
    void readBinaryPart(StreamReader& in) override;
    void writeTextPart(std::string& out) const override;
    int32_t readTextPart(WaypointTextReader& reader) override;
    std::string_view getResourceName() const override { return resourceName; }
    bool setResourceName(std::string_view text, bool refreshNow) override;
    void copyTo(KzPose& other) const override;

    std::string resourceName;

protected:
    virtual const char* nameKey() const = 0;
};

class KzPose_Particle final : public KzPose_Named {
public:
    uint32_t getType() const override { return TYPE_PARTICLE; }
    bool push() override;
    bool refresh() override;
    bool createInstance() override;
    bool releaseInstance() override;
    bool applyToInstance(bool withAnimations) override;
    bool clearInstanceFlag() override;

    // The instance name: the waypoint name before its first "--".
    std::string instanceName() const;
    void exportXml(XmlNode& parent) const override { exportWithSize(parent, "particle"); }

protected:
    const char* nameKey() const override { return "particle"; }
};

class KzPose_Light final : public KzPose_Named {
public:
    uint32_t getType() const override { return TYPE_LIGHT; }
    bool push() override;
    bool refresh() override;
    bool createInstance() override;
    bool releaseInstance() override;
    bool applyToInstance(bool withAnimations) override;
    void exportXml(XmlNode& parent) const override { exportWithSize(parent, "light"); }

protected:
    const char* nameKey() const override { return "light"; }
};

} // namespace qm
