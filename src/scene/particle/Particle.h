/*
 * Ties one shared effect record to a pose, a set of layers and the render list. registerInstance
 * passes the object to ParticleContext, which takes a reference on the record, lists the object
 * and sets kPushed; the context's walks then call subStepLateUpdate and updateVisibility on it.
 * The layers hold a reference back to the object and read its pose, size, scale and owner state
 * through the accessors, so they use the current values whenever they update. The flag word is
 * shared state too: ParticleContext changes it from outside, and the layers and the context test
 * it.
 */
#pragma once

#include "core/math/Pose.h"
#include "objects/GameObject.h"
#include "resources/manager/ResourceRecord.h"
#include "resources/manager/ResourceUser.h"
#include "scene/particle/KzParticleData.h"
#include "scene/particle/ParticleLayer.h"
#include "scene/pvs/PvsMember.h"
#include "script/ScriptHeldObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

class ParticleHost;
class Scene;

// The particle game object (kind 0): one effect shown at a pose, in a scene or standalone in
// the 2D overlay. It owns one layer state per effect layer, joins its effect's render-list
// context while pushed and is scriptable as "Particle".
class Particle : public ScriptHeldObject<Particle>, public ResourceUser, public PvsMember {
public:
    static constexpr const char* kClassName = "Particle";
    using Record = ResourceRecord<KzParticleData>;

    // Flag bits; their positions are saved.
    static constexpr uint32_t kVisible = 1u << 0;
    static constexpr uint32_t kPaused = 1u << 2;
    static constexpr uint32_t kInView = 1u << 3;
    // ParticleContext::render passes over an object without this bit, whatever its layers' own
    // flags say.
    static constexpr uint32_t kShown = 1u << 4;
    static constexpr uint32_t kPoseChanged = 1u << 9;
    static constexpr uint32_t kAreaUpdate = 1u << 10;
    static constexpr uint32_t kRefresh = 1u << 11;
    static constexpr uint32_t kPushed = 1u << 13;
    static constexpr uint32_t kPlaced = 1u << 14;
    static constexpr uint32_t kBoundsStale = 1u << 20;
    static constexpr uint32_t kRestart = 1u << 21;
    static constexpr uint32_t kEmitted = 1u << 22;
    // Both isActive and render of ParticleContext skip such an object. The ParticleLayer
    // constructor copies the bit into the layer's own flag word.
    static constexpr uint32_t kStandalone = 1u << 27;
    static constexpr uint32_t kWaypoint = 1u << 30;
    // Includes kVisible and kPlaced but not kPushed, so a new object is not live() until
    // ParticleContext::add has set that bit.
    static constexpr uint32_t kInitialFlags =
        kVisible | kInView | kPoseChanged | kAreaUpdate | kRefresh | kPlaced | kBoundsStale | kRestart;
    static constexpr uint32_t kLive = kVisible | kPushed | kPlaced;

    // Null when the effect's file is missing. A standalone object takes no repository slot.
    static Particle* createStandalone(bool noName, Record& record, ParticleHost& host, const char* name);
    static Particle* createInScene(bool noName, Record& record, ParticleHost& host, Scene* scene,
                                   const char* name);
    ~Particle() override;

    // Layers made for the effect (unless kept), area registration, reset. Always true.
    bool initialize(const Pose& pose, bool keepLayers);

    GameObjectKind kind() const override { return GO_PARTICLE; }
    const char* displayName() const override { return instanceName_.c_str(); }
    const char* resourceUserName() const override { return instanceName_.c_str(); }
    int32_t parentSceneId() const override;
    bool push() override;
    bool pop() override { return pop(false); }
    bool pop(bool force);
    int32_t writeState(DataStream& stream) override;
    int32_t readState(DataStream& stream) override;
    bool isVisible() const override { return (flags_ & kVisible) != 0; }
    bool subStepUpdate(const FrameTimeStep& step, uint32_t bits) override;
    // ParticleContext::update calls this with bits 0 on each listed object; a false result makes
    // the context's result false but does not stop the walk.
    bool subStepLateUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool frameUpdate(const FrameTimeStep& step, uint32_t bits) override;
    bool lightingChanged() override { return true; }
    void release() override;

    // PvsMember: one element per layer.
    PvsMember* pvsMember() override { return this; }
    // Element numbers are layer indices: ParticleLayer::testVisibility asks for the visibility of
    // its own index, so the order of layers_ matters.
    int32_t pvsElementCount() const override { return int32_t(layers_.size()); }
    const Intersection* pvsElementBounds(int32_t element) const override;
    bool pvsAnimating() const override { return false; }

    bool setWorldPose(const Pose& pose);
    bool setSize(const Vector3& size);
    bool rename(const char* name);
    bool setVisible(bool visible, bool quiet);
    bool setPaused(bool paused, bool quiet);
    void resetLayers(const FrameTimeStep& step);
    void restartEmitters(const FrameTimeStep& step);
    void reset();
    bool teleport(const char* waypoint, float distance);
    int32_t renderToOverlay();
    bool followLink();
    void updateArea();
    // Called from ParticleContext::isActive, which walks a copy of its list because the object may
    // pop itself in here.
    bool updateVisibility();
    void playSound();
    bool applyPendingChanges()
    {
        flags_ &= ~kPoseChanged;
        return true;
    }

    // The still-frame overlay's texture for "$source$" layers; null for none.
    void setSourceTexture(const char* name) { sourceTexture_ = name ? name : ""; }
    const std::string& sourceTexture() const { return sourceTexture_; }
    void setEmissionPoints(std::vector<Vector3> points) { owner_.emissionPoints = std::move(points); }
    void setPointDensity(float density) { owner_.pointDensity = density; }

    // The effect when loaded, else null.
    KzParticleData* effect() const { return record_.entry().data(); }
    Record& record() const { return record_; }
    ParticleHost& host() const { return host_; }
    Scene* scene() const { return scene_; }
    ParticleOwnerState& ownerState() { return owner_; }
    std::vector<std::unique_ptr<ParticleLayer>>& layers() { return layers_; }
    const std::string& instanceName() const { return instanceName_; }
    const Pose& worldPose() const { return owner_.worldPose; }
    const Pose& inversePose() const { return inversePose_; }
    // The size before scaling: a single billboard multiplies the two, so size 2 with scale 1.5
    // gives a particle 3 wide.
    const Vector3& size() const { return size_; }
    const Vector3& scale() const { return owner_.scale; }
    uint32_t flags() const { return flags_; }
    // Replaces the whole word, so a caller changing one bit must start from flags(), as
    // ParticleContext does.
    void setFlags(uint32_t flags) { flags_ = flags; }
    // All three bits are needed, hence the comparison with the mask: visible and placed without
    // pushed is false.
    bool live() const { return (flags_ & kLive) == kLive; }
    bool standalone() const { return (flags_ & kStandalone) != 0; }
    // Added to the effect's render order to give the draw level: key 5 with order 2 draws at level
    // 7.
    int32_t renderKey() const { return renderKey_; }
    void setRenderKey(int32_t key) { renderKey_ = key; }
    // The current frame's time record.
    FrameTimeStep currentTime(double override = -1.0) const;

private:
    // Private, so outside code has to go through the two create functions and handle their null
    // result.
    Particle(Record& record, ParticleHost& host, Scene* scene, const char* name, bool standalone);
    // False when the record's reference cannot be taken; the object is then neither listed nor
    // marked pushed.
    bool registerInstance();
    void unregisterInstance();
    void buildLayers();

    // Held by reference and not owned, so the record has to outlive the object.
    Record& record_;
    ParticleHost& host_;
    Scene* scene_ = nullptr;
    std::string instanceName_;
    std::string auxiliaryName_;
    Vector3 rememberedPosition_;
    Pose inversePose_;
    Vector3 size_{1.0f, 1.0f, 1.0f};
    // One state for the object and its layers, which pass it to their simulations on restart,
    // update, bounds and load.
    ParticleOwnerState owner_;
    std::vector<std::unique_ptr<ParticleLayer>> layers_;
    std::string sourceTexture_;
    uint32_t flags_ = kInitialFlags;
    int32_t renderKey_ = 0;
};

} // namespace qm
