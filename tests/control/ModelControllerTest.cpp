/*
 * Checks how a model gets, swaps, loses and reloads its controller, and what a position controller
 * does with requests it has no support for. The fixture's log is the second witness beside return
 * values: an unsupported call must add one error record, while an unknown factory type must add
 * none. Controllers are made by the factory, by Model::createController, by a script name or by
 * reading a saved model, and the last three leave the result in model.controller().
 */
#include "ControllerFixture.h"
#include "control/PositionController.h"
#include "model/ObjectScript.h"
#include "script/ScriptRef.h"

#include <gtest/gtest.h>

#include <functional>

namespace qm {
namespace {

class ModelControllerTest : public test::ControllerFixture {};

TEST_F(ModelControllerTest, FactoryMakesPositionControllersAndNothingForOtherTypes)
{
    Model& model = box();
    EXPECT_EQ(createModelController(model, 3)->getType(), ModelController::POSITION);
    // An unknown type gives null without a word in the log, so the record count has to stay where
    // it was.
    const size_t before = log.records().size();
    for (int32_t type : {0, 4, -1, 9})
        EXPECT_EQ(createModelController(model, type), nullptr) << type;
    EXPECT_EQ(log.records().size(), before);
}

// Every operation a position controller leaves to the base says so and refuses.
TEST_F(ModelControllerTest, UnsupportedOperationsLogTheirMessageAndRefuse)
{
    Model& model = box();
    ASSERT_TRUE(model.createController(ModelController::POSITION));
    ModelController& c = *model.controller();
    Pose eye;
    // The calls have different results, so each is wrapped to return true for success. getState
    // returns text, and there a non-empty string would count as success.
    struct Case {
        std::function<bool()> call;
        const char* message;
    };
    const Case cases[] = {
        {[&] { return c.setEvent("onmovedone", "handler"); }, "Controller not support optional EVENTS"},
        {[&] { return c.setWalkSound(1, "steps"); }, "Controller not support walk sound option"},
        {[&] { return !c.getState("stance").empty(); }, "Controller NOT support getCUrrentState()"},
        {[&] { return c.run(); }, "Controller NOT support RUN"},
        {[&] { return c.getEye(eye); }, "Controller NOT support EyeGET method()"},
        {[&] { return c.stay(); }, "Controller NOT support NONE target type"},
        {[&] { return c.go2waypoint("wp1"); }, "Controller NOT support WAYPOINT target type"},
        {[&] { return c.follow2model("hero", 1.0f, 5.0f); }, "Controller NOT support FOLLOW target type"},
        {[&] { return c.setCharacterSpeed(0, 3.0f); }, "Invalid controller type"},
    };
    for (const Case& k : cases) {
        // Counting afresh for each call proves that exactly one record was added, and makes back()
        // the record of this call rather than a leftover from the one before.
        const size_t before = log.records().size();
        EXPECT_FALSE(k.call()) << k.message;
        ASSERT_EQ(log.records().size(), before + 1) << k.message;
        EXPECT_EQ(log.records().back().text, k.message);
        EXPECT_EQ(log.records().back().severity, LOG_SEVERITY_ERROR);
    }
    // Animation events differ from the calls above: they are accepted although a position
    // controller has no use for the name given here.
    EXPECT_TRUE(c.onAnimationEvent("step"));
    EXPECT_FALSE(c.isMoving() || c.isCrouch() || c.isItem() || c.isRun());
    EXPECT_EQ(c.getEyeHeight(), 0.0f);
}

TEST_F(ModelControllerTest, AddControlReplacesRemovesAndRefusesUnknownNames)
{
    Model& model = box();
    EXPECT_TRUE(ObjectScript::addControl(model, "Position"));
    ModelController* first = model.controller();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(model.flags() & Model::kHasController);
    // Taken while the first controller is alive, to show later that replacing the controller
    // invalidates script handles to it. A pointer comparison would not do, since a new controller
    // may land at the same address.
    const ScriptRef<ModelController> held(first);
    // An unknown name is refused before anything is removed, so the old controller stays attached.
    EXPECT_FALSE(ObjectScript::addControl(model, "tank"));
    EXPECT_EQ(log.records().back().text, "Unsupported controller type");
    EXPECT_EQ(model.controller(), first);
    // Names match without regard to case: "Position" and "position" both attach, and "NONE"
    // detaches and clears the flag as well.
    EXPECT_TRUE(ObjectScript::addControl(model, "position"));
    EXPECT_EQ(held.get(), nullptr) << "a replaced controller's handle is refused";
    EXPECT_TRUE(ObjectScript::addControl(model, "NONE"));
    EXPECT_EQ(model.controller(), nullptr);
    EXPECT_FALSE(model.flags() & Model::kHasController);
}

// The model's save carries the controller's type and state; the load rebuilds it.
TEST_F(ModelControllerTest, ModelSaveRestoresItsPositionController)
{
    Model& model = box();
    ASSERT_TRUE(model.createController(ModelController::POSITION));
    model.controller()->setLimits(1.0f, 0.5f, 0.25f);
    MemoryStream stream;
    ASSERT_GT(model.writeState(stream), 0);
    // Writing leaves the position at the end of the stream, so it has to be rewound before the
    // read.
    stream.setPosition(0);
    models.emplace_back(Model::createModel(host, 1, chest(), nullptr, true));
    Model& loaded = *models.back();
    // The read must consume exactly what was written; a shortfall or overrun would put whatever
    // follows in a larger save out of step. The test never calls createController on this model,
    // so the controller found next comes from the stream.
    ASSERT_EQ(loaded.readState(stream), stream.size());
    auto* restored = dynamic_cast<PositionController*>(loaded.controller());
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->limits(), (Vector3{1.0f, 0.5f, 0.25f}));
}

} // namespace
} // namespace qm
