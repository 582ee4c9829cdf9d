/*
 * Creates the physics SDK on demand, sets its parameters and tears it down again. getSdk goes
 * through createSdk when there is no SDK, so a call after releaseSdk makes a fresh one. releaseSdk
 * clears the surface data and has the scenes drop their SDK pointers before the SDK itself is
 * destroyed. Pushed scenes are kept as object ids, and pushScene and popScene change that list
 * together with the scene's own pushed flag.
 */
#include "physics/PhysicsSystem.h"

#include "core/log/Log.h"
#include "objects/ObjectHandle.h"
#include "resources/manager/ResourceContext.h"
#include "physics/PhysicsContactReportsController.h"
#include "physics/PhysicsErrorReporter.h"
#include "physics/PhysicsReportsController.h"
#include "physics/PhysicsReportsTrigger.h"
#include "physics/PhysicsScene.h"
#include "physics/SurfaceDataManager.h"
#include "platform/physics/Sdk.h"

#include <algorithm>

namespace qm {

namespace {

// Not owned. Set through setCurrent and cleared by the destructor of the system it points to.
PhysicsSystem* g_current = nullptr;

// Indexed by the numeric value of phys::SdkCreateError, so the order of the entries matters.
constexpr const char* kCreateErrors[] = {
    "No errors occurred when creating the Physics SDK.",
    "Unable to find the PhysX libraries. The PhysX drivers are not installed correctly.",
    "The application supplied a version number that does not match with the libraries.",
    "The supplied SDK descriptor is invalid.",
    "A PhysX card was found, but there are problems when communicating with the card.",
    "A PhysX card was found, but it did not reset (or initialize) properly.",
    "A PhysX card was found, but it is already in use by another application.",
    "A PhysX card was found, but there are issues with loading the firmware.",
};

const char* createErrorText(phys::SdkCreateError error)
{
    // As an unsigned number, a negative code becomes a huge one, so a single comparison covers
    // both ends. With eight messages, code 7 gets the last one and code 8 gives "Unknown error".
    const auto code = uint32_t(error);
    return code < std::size(kCreateErrors) ? kCreateErrors[code] : "Unknown error";
}

// SDK parameters set once at creation: skin width, no continuous collision detection,
// then the visualisation switches.
constexpr struct {
    int32_t parameter;
    float value;
} kSdkParameters[] = {
    {1, 0.0025f}, {8, 0.0f}, {39, 1.0f}, {33, 1.0f}, {34, 1.0f}, {9, 1.0f}, {37, 1.0f}, {47, 1.0f}, {48, 1.0f},
};

} // namespace

// Makes the report objects and data managers but no SDK. The database and the clocks are kept by
// reference, so both must outlive this system.
PhysicsSystem::PhysicsSystem(FilePackageDBData& database, ResourceContext& resources, std::string backend)
    : database_(database), clocks_(resources.clocks), backend_(std::move(backend)), errorReporter_(std::make_unique<PhysicsErrorReporter>()),
      triggerReport_(std::make_unique<PhysicsReportsTrigger>()),
      controllerReport_(std::make_unique<PhysicsReportsController>()),
      contactReport_(std::make_unique<PhysicsContactReportsController>()),
      models_(std::make_unique<PhysicsModelDataManager>(resourceKind(RK_PHYSICS_MODEL), resources)),
      surfaces_(std::make_unique<SurfaceDataManager>(database))
{
}

PhysicsSystem::~PhysicsSystem()
{
    // Another system may have been made current since; its registration must stay.
    if (g_current == this)
        g_current = nullptr;
    models_.reset();
    // The trigger, controller and contact reports are declared after sdk_, so default member
    // destruction would remove them first. Resetting here ends the SDK while they still exist.
    sdk_.reset();
}

PhysicsSystem* PhysicsSystem::current()
{
    return g_current;
}

void PhysicsSystem::setCurrent(PhysicsSystem* system)
{
    g_current = system;
}

phys::Sdk* PhysicsSystem::getSdk()
{
    if (!sdk_ && !createSdk()) {
        Log::error(" Physics SDK not INITIALIZIZED");
        return nullptr;
    }
    return sdk_.get();
}

bool PhysicsSystem::createSdk()
{
    if (sdk_)
        return true;
    phys::SdkCreateError error = phys::SdkCreateError::None;
    // The SDK is given a raw pointer to the error reporter, which is declared before sdk_ and so
    // is destroyed after it.
    sdk_ = phys::createSdk(backend_, {0x02070200, errorReporter_.get()}, error);
    if (!sdk_ || error != phys::SdkCreateError::None)
        Log::error("Cannot create Physics SDK handler Error[%08X]: [%s]", uint32_t(error), createErrorText(error));
    // Only a null SDK counts as failure. One that arrives together with an error code is logged
    // above and still used.
    if (!sdk_)
        return false;
    for (const auto& p : kSdkParameters)
        sdk_->setParameter(p.parameter, p.value);
    return true;
}

bool PhysicsSystem::releaseSdk()
{
    bool result = true;
    // Scenes still pushed do not stop the release; they only turn the result false.
    if (!sceneStack_.empty()) {
        Log::error(" Not all physics scenes released for scene manager");
        result = false;
    }
    surfaces_->clear();
    if (sdk_) {
        // Has to run before the reset, while the pointers held by the scenes still lead to a live
        // SDK.
        forgetSdkInObjects();
        sdk_.reset();
    }
    return result;
}

// Physics objects keep pointers into the SDK: none of them may use one once it is gone.
void PhysicsSystem::forgetSdkInObjects()
{
    forEachScene([](PhysicsScene& scene) { scene.forgetSdk(); });
}

// The id is stored before the flag is set, so if the list cannot grow, the scene stays unpushed
// and the call can be repeated.
bool PhysicsSystem::pushScene(PhysicsScene& scene)
{
    if (scene.isPushed())
        return Log::error("Can't push physics scene [%s] on stack: already registered", scene.displayName());
    try {
        sceneStack_.push_back(uint32_t(objectHandleId(uint32_t(scene.id()))));
    } catch (const std::bad_alloc&) {
        return false;
    }
    scene.setPushed(true);
    return true;
}

bool PhysicsSystem::popScene(PhysicsScene& scene)
{
    if (!scene.isPushed())
        return Log::error("Can't pop physics scene [%s] from stack: register first", scene.displayName());
    // Entries are compared by the object they resolve to, since the list holds ids and not
    // pointers.
    const auto found = std::find_if(sceneStack_.begin(), sceneStack_.end(),
                                    [&](uint32_t id) { return resolveObjectHandle(id) == &scene; });
    if (found != sceneStack_.end()) {
        *found = sceneStack_.back();
        // The last id has moved into the gap, so removal does not keep push order: popping 3 from
        // 3, 5, 8 leaves 8, 5.
        sceneStack_.pop_back();
    }
    // The flag is cleared even when the id was not in the list, so flag and list agree again.
    scene.setPushed(false);
    return true;
}

void PhysicsSystem::releaseModels()
{
    models_->releaseAll();
}

} // namespace qm
