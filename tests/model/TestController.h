/*
 * Gives tests a scripted controller in place of the ones models normally get. While a factory
 * object is alive, a model that asks for its controller gets one that answers several queries from
 * public fields and appends some of the calls it receives, as text, to a list. The test reaches
 * the newest controller through the factory's static pointer, sets its answers and reads the list
 * back in call order. The factory must therefore exist before the model asks for its controller.
 */
#pragma once

#include "model/ModelController.h"

#include <string>
#include <vector>

namespace qm::test {

// A controller whose answers the test sets and whose calls it records; installed as the
// models' factory for the life of a TestControllerFactory.
class TestController final : public ModelController {
public:
    explicit TestController(Model& model, int32_t type) : ModelController(model), type(type) {}

    int32_t getType() const override { return type; }
    bool update(const FrameTimeStep&) override { return true; }
    void move(const Vector3&, const float*) override {}
    bool setPose(const Pose&, const FrameTimeStep&) override { return true; }
    void getRotation(Matrix3&) const override {}
    void stop() override { calls.push_back("stop"); }
    void cancelMove() override { calls.push_back("cancelMove"); }
    void getAnimationState(AnimCtrlState&) const override {}
    void setAnimationRules(const char*) override {}
    bool isCrouch() const override { return crouching; }
    bool isMoving() const override { return moving; }
    void resetMovement() override {}
    bool onAnimationEvent(const char* argument) override
    {
        calls.push_back(std::string("event ") + argument);
        return takesEvents;
    }
    bool getEye(Pose& out) const override
    {
        // The pose is written even when hasEye is false, so the return value alone says whether it
        // counts.
        out = eye;
        return hasEye;
    }
    bool stay() override
    {
        calls.push_back("stay");
        return true;
    }
    bool follow2model(const char* name, float distance, float run) override
    {
        // std::to_string prints floats with six decimals: "hero", 1.5 and 0 give "follow hero
        // 1.500000 0.000000".
        calls.push_back("follow " + std::string(name) + " " + std::to_string(distance) + " " + std::to_string(run));
        return follows;
    }
    int32_t write(DataStream&) const override { return 0; }
    int32_t read(DataStream&) override { return 0; }

    int32_t type;
    bool crouching = false;
    bool moving = false;
    bool takesEvents = false;
    bool hasEye = false;
    bool follows = true;
    Pose eye;
    std::vector<std::string> calls;
};

// While alive, models make TestControllers; `last` is the newest one.
class TestControllerFactory {
public:
    TestControllerFactory()
    {
        last = nullptr;
        setModelControllerFactory(&make);
    }
    ~TestControllerFactory() { setModelControllerFactory(nullptr); }
    TestControllerFactory(const TestControllerFactory&) = delete;
    TestControllerFactory& operator=(const TestControllerFactory&) = delete;

    // Does not own: the holder of the unique_ptr from make does, so this pointer dangles once that
    // controller is destroyed.
    static inline TestController* last = nullptr;

private:
    static std::unique_ptr<ModelController> make(Model& model, int32_t type)
    {
        auto made = std::make_unique<TestController>(model, type);
        // Taken before the return hands ownership over, while made still holds the controller.
        last = made.get();
        return made;
    }
};

} // namespace qm::test
