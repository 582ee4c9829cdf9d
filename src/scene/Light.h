#pragma once

#include "core/math/Pose.h"
#include "objects/GameObject.h"
#include "render/pass/PassLight.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "script/ScriptHeldObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace qm {

class Intersection;
class KzLight;
class Scene;
struct KzLightData;
struct LightSet;

// The light game object (kind 9): one light data record shown in one scene, with its own
// name, world pose and scale, light set and the render values derived from its data. The
// element passes reach it through PassLight; scripts hold it as "Light".
class Light : public ScriptHeldObject<Light>, public PassLight, public ResourceUser {
public:
    static constexpr const char* kClassName = "Light";
    using Record = ResourceRecord<KzLightData>;

    // Flag bits; their positions are saved.
    static constexpr uint32_t kAlive = 1u << 1;
    static constexpr uint32_t kShown = 1u << 2;
    static constexpr uint32_t kRangeLimited = 1u << 8;
    static constexpr uint32_t kMask1 = 1u << 9;
    static constexpr uint32_t kMask0 = 1u << 10;
    static constexpr uint32_t kHollywood = 1u << 11;
    static constexpr uint32_t kPointLight = 1u << 15;
    static constexpr uint32_t kDirectLight = 1u << 16;
    static constexpr uint32_t kPushed = 1u << 17;
    static constexpr uint32_t kReady = 1u << 20;
    static constexpr uint32_t kShadow = 1u << 22;
    static constexpr uint32_t kRefresh = 1u << 23;
    static constexpr uint32_t kBlack = 1u << 27;
    static constexpr uint32_t kExterior = 1u << 28;
    static constexpr uint32_t kInterior = 1u << 29;
    static constexpr uint32_t kDerived = 1u << 30;
    static constexpr uint32_t kDerivedBits = kRangeLimited | kMask1 | kMask0 | kHollywood | kPointLight |
                                             kDirectLight | kShadow | kBlack | kExterior | kInterior;

    // Shadow values of the current light set, or their defaults without one.
    struct ShadowParameters {
        float strength = 1.0f;
        float exponent = 16.0f;
        float base = 2.0f;
        Vector3 colour;
    };

    // Null when the record is broken. With `nameFromState` the name stays empty until readState.
    static Light* createInScene(bool nameFromState, Record& record, Scene& scene, const char* name);

    // Scene and record may be null (a light without data is alive and shown).
    Light(Scene* scene, Record* record, const char* name);
    ~Light() override;

    GameObjectKind kind() const override { return GO_LIGHT; }
    const char* displayName() const override { return name_.c_str(); }
    const char* resourceUserName() const override { return name_.c_str(); }
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override;
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool validate() override;
    bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override
    {
        flags_ |= kRefresh;
        return true;
    }
    void release() override {}

    // PassLight: the render paths skip a light without data for the context's area.
    PassLight* passLight() override { return this; }
    uint32_t lightFlags() const override { return flags_; }
    bool setShaderConstants(Material& material, const gfx::Matrix& inverseElementPose, ShaderEntry* vertex,
                            ShaderEntry* pixel, int32_t subPass) override;
    bool applyFixedFunction(int32_t slot) override;

    // The light set the light shines for now, and its bounds; null when none.
    virtual const LightSet* currentLightSet() const { return lightset_; }
    virtual const Intersection* filterVolume() const { return bounds_.get(); }

    void setLightFlags(uint32_t flags) { flags_ = flags; }
    // Rotation rows normalised; a refresh follows when alive and shown.
    void setPose(const Pose& pose);
    // The scale is taken from the rows' lengths; the time of day's light set is requested.
    void setTransform(const Pose& pose);
    // Always true; a name used by another light of the scene is refused with a message.
    bool rename(const char* name);
    void hide() { flags_ &= ~kShown; }
    void show();
    // The light data when loaded and meant for the area kind (0 exterior, 1 interior, 2 any).
    KzLight* lightData(int32_t areaKind);
    ShadowParameters shadowParameters() const;
    // The pose of a render pass: hollywood lights move around the camera in passes 1 and 2.
    Pose passPose(int32_t pass) const;
    // Diffuse and specular colour of a render pass, before the render context's scales.
    void passColours(int32_t pass, Vector3& diffuse, Vector3& specular) const;
    // Derives the flags and the render values from the light data; run by the sub-step update.
    void refresh();

    const std::string& lightName() const { return name_; }
    Scene* scene() const { return scene_; }
    Record* record() const { return record_; }
    const Vector3& scale() const { return scale_; }
    const Pose& worldPose() const { return worldPose_; }
    const Pose& lightMatrix() const { return lightMatrix_; }
    float inverseRange() const { return inverseRange_; }
    const Intersection* bounds() const { return bounds_.get(); }
    float diffuseScale = 1.0f;
    float specularScale = 1.0f;

protected:
    uint32_t flags_ = 0;

private:
    void deriveFlags(const KzLight& data);
    void resolveLightSet();
    void refreshPoint(const KzLight* data);
    void refreshDirect(const KzLight* data);
    bool makeDataReady();
    int32_t timeOfDay() const;
    void requestLightSet(const std::string& name);
    // Shown and alive: a change asks for a refresh.
    void requestRefreshIfLit();

    Scene* scene_ = nullptr;
    Record* record_ = nullptr;
    std::string name_;
    Vector3 scale_{1.0f, 1.0f, 1.0f};
    Pose worldPose_;
    Pose lightMatrix_;
    float inverseRange_ = 0.0f;
    std::unique_ptr<Intersection> bounds_;
    const LightSet* lightset_ = nullptr;
};

} // namespace qm
