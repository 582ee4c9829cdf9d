#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace qm {

namespace input {
class InputSystem;
}
namespace os {
class MainWindow;
}
class CameraEye;
class CameraPoseSmoother;
class DataStream;
class FreeCamera;
class IniFile;
class InputDeviceSet;
class InputHooks;
class InputScriptPlayer;
class InputVirtualDevices;
struct FrameTimeStep;

// The engine's input: the devices, the virtual devices scripts see and the three cameras
// the mouse drives. Once per frame it polls the devices, ticks the buttons and routes the
// look to the camera the camera mode selects. Game-loop thread only.
class InputManager {
public:
    static constexpr const char* kBindingSection = "keys";

    InputManager();
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // Set before init: the input system (the SDL one when none is given), the window the
    // devices belong to, and the input file played into a scripted system.
    void useSystem(std::unique_ptr<input::InputSystem> system);
    void usePlayer(std::unique_ptr<InputScriptPlayer> player);
    void setWindow(const os::MainWindow* window) { window_ = window; }
    // The game's side; the manager keeps a neutral one until then.
    void setHooks(std::unique_ptr<InputHooks> hooks);
    InputHooks& hooks() { return *hooks_; }
    void setResourceLog(bool on) { resourceLog_ = on; }
    // A fixed clock: a flush does not wait.
    void setFixedClock(bool on);

    bool init();
    void update(const FrameTimeStep& frame);
    void syncToCameraMode();
    void resetCameras(const FrameTimeStep& frame);
    void resetAll(const FrameTimeStep& frame);
    // The defaults, then the section "keys" of the configuration over them.
    void loadBindings(IniFile& config);
    void saveBindings(IniFile& config) const;
    // Bytes written or read, or a negative stream result.
    int32_t write(DataStream& stream);
    int32_t read(DataStream& stream);
    void shutdown();

    bool started() const { return started_; }
    InputVirtualDevices& virtualDevices() { return *virtual_; }
    InputDeviceSet& devices() { return *devices_; }
    FreeCamera& freeCamera() { return *freeCamera_; }
    CameraEye& cameraEye() { return *eye_; }
    CameraPoseSmoother& poseSmoother() { return *poseSmoother_; }
    const std::string& modeText() const { return modeText_; }
    // Frames updated since init; the input file counts by them.
    uint32_t frameCount() const { return frame_; }

private:
    void routeLook(const FrameTimeStep& frame);

    bool started_ = false;
    bool resourceLog_ = false;
    const os::MainWindow* window_ = nullptr;
    uint32_t frame_ = 0;
    std::unique_ptr<InputHooks> hooks_;
    std::unique_ptr<input::InputSystem> system_;
    std::unique_ptr<InputScriptPlayer> player_;
    std::unique_ptr<InputDeviceSet> devices_;
    std::unique_ptr<FreeCamera> freeCamera_;
    std::unique_ptr<InputVirtualDevices> virtual_;
    std::string modeText_;
    std::unique_ptr<CameraEye> eye_;
    std::unique_ptr<CameraPoseSmoother> poseSmoother_;
};

} // namespace qm
