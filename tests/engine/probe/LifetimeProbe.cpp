// The program with one test-only script class, "LifetimeProbe" (the global "probe"):
// it makes a scene and a sound-like object in the object repository and saves and
// loads the engine state, so that a script can hold objects across their release.
#include "core/stream/MemoryStream.h"
#include "engine/EngineCore.h"
#include "objects/GameObject.h"
#include "scene/Scene.h"
#include "script/ScriptBinding.h"
#include "script/ScriptHost.h"

#include <luabind/luabind.hpp>

extern "C" const long long qmBuildTime = 0;

namespace qm {
namespace {

// Stands for the sounds, models and other objects scripts will hold.
class ProbeSound : public GameObject, public ScriptReferable<ProbeSound> {
public:
    static constexpr const char* kClassName = "ProbeSound";

    explicit ProbeSound(std::string_view name) : GameObject(name) {}
    ~ProbeSound() override { releaseScriptHandle(); }

    GameObjectKind kind() const override { return GO_SOUND; }
    const char* displayName() const override { return name(); }
    int32_t parentSceneId() const override { return 0; }
    bool push() override { return true; }
    bool pop() override { return true; }
    int32_t writeState(DataStream&) override { return 0; }
    int32_t readState(DataStream&) override { return 0; }
    bool subStepUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool subStepLateUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool frameUpdate(const FrameTimeStep&, uint32_t) override { return true; }
    bool lightingChanged() override { return true; }
    void release() override {}
};

class LifetimeProbe : public ScriptReferable<LifetimeProbe> {
public:
    static constexpr const char* kClassName = "LifetimeProbe";
    explicit LifetimeProbe(EngineCore& engine) : engine(engine) {}

    EngineCore& engine;
    MemoryStream saved;
};

// The scene stays in the repository until a game load releases every object.
TimerCore* makeScene(LifetimeProbe& probe, const char* name)
{
    return &(new Scene(name, probe.engine.scriptHost.get()))->timers();
}

ProbeSound* makeSound(LifetimeProbe&, const char* name)
{
    return new ProbeSound(name);
}

int32_t saveGame(LifetimeProbe& probe)
{
    probe.saved.release();
    return probe.engine.writeState(probe.saved);
}

int32_t loadGame(LifetimeProbe& probe)
{
    probe.saved.setPosition(0);
    return probe.engine.readState(probe.saved);
}

bool play(ProbeSound&)
{
    return true;
}

std::string soundName(ProbeSound& sound)
{
    return sound.name();
}

void registerProbe(lua_State* state, LifetimeProbe& probe)
{
    using namespace luabind;
    module(state)[(class_<ScriptRef<LifetimeProbe>>("LifetimeProbe")
                      .def("makeScene", scriptMethod<&makeScene>)
                      .def("makeSound", scriptMethod<&makeSound>)
                      .def("save", scriptMethod<&saveGame>)
                      .def("load", scriptMethod<&loadGame>),
                  class_<ScriptRef<ProbeSound>>("ProbeSound")
                      .def("play", scriptMethod<&play>)
                      .property("id", scriptMethod<&soundName>))];
    globals(state)["probe"] = ScriptRef<LifetimeProbe>(&probe);
}

} // namespace
} // namespace qm

int main(int argc, char** argv)
{
    (void)argc;
    qm::EngineCore& engine = qm::EngineCore::instance();
    static qm::LifetimeProbe probe(engine);
    engine.scriptHost->registrations().addExtra([](lua_State* state) { qm::registerProbe(state, probe); });
    qm::StartArguments arguments;
    arguments.commandLine = argv[0];
    arguments.showCommand = 1;
    return engine.start(arguments);
}
