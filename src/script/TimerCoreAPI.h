#pragma once

#include "script/TimerCore.h"

#include <functional>

namespace qm {

class ScriptHost;

// The script global "timersAPI": the global timers and the current scene's.
class TimerCoreAPI : public ScriptReferable<TimerCoreAPI> {
public:
    static constexpr const char* kClassName = "TimerCoreAPI";
    using SceneTimers = std::function<TimerCore*()>;

    explicit TimerCoreAPI(ScriptHost* host) : global_(host) {}

    TimerCore& global() { return global_; }
    // The scene layer tells where the current scene's timers are.
    void setSceneTimers(SceneTimers sceneTimers) { sceneTimers_ = std::move(sceneTimers); }
    // The current scene's timers; null (after the messages) without a scene.
    TimerCore* sceneTimers() const;

private:
    TimerCore global_;
    SceneTimers sceneTimers_;
};

} // namespace qm
