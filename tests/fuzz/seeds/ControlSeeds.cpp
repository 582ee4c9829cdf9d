// Seeds of the controller and path-finding state readers, written with the engine's writers:
// the four target forms, a moved position controller, a grid with a route and a trail.
#include "ModelStateWorld.h"
#include "Seeds.h"
#include "control/BoatControl.h"
#include "control/Character.h"
#include "control/ControllerTargetFollow.h"
#include "control/ControllerTargetPose.h"
#include "control/ControllerTargetWaypoint.h"
#include "control/PositionController.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "core/time/FrameTimeStep.h"
#include "objects/ObjectRepository.h"
#include "pathfind/SceneTrail.h"

namespace qm::fuzz {
namespace {

// Produces saved-state seeds for the control and path-finding harnesses. Most helpers set up an
// object, bring it into an interesting state and let its own writer serialise it into a memory
// stream; the grid state is the exception and is laid out field by field. Helpers that need a
// model make their own repository current and clear it again after the model and its controllers
// are gone, so no helper relies on another's leftovers.
void writeTargets(Seeds& seeds)
{
    ControllerTarget_WORLD world;
    world.pose.translation = {1.0f, 2.0f, 3.0f};
    ControllerTarget_LOCAL local;
    local.objectId = 5;
    // The waypoint form is stored twice: once with a condition in braces, once with a list of
    // names that uses both a comma and a semicolon as separators.
    const ControllerTarget_WAYPOINT waypoint("{door==open}");
    const ControllerTarget_WAYPOINT list("wp1, wp2;wp3");
    const ControllerTarget_FOLLOW follow;
    // The table holds base pointers to the locals above, so these must stay alive until the loop
    // has written them all.
    const std::pair<const char*, const ControllerTarget*> targets[] = {
        {"waypoint", &waypoint}, {"list", &list}, {"world", &world}, {"local", &local}, {"follow", &follow}};
    for (const auto& [name, target] : targets) {
        MemoryStream out(true);
        // The writer takes any target through its base pointer; zero bytes counts as a failure
        // just as a negative result does.
        if (writeControllerTarget(target, out) <= 0)
            seeds.fail(name);
        seeds.put("controller_target", name, bytesOf(out));
    }
}

// Holds the right-move key for a single half-second frame and then writes, so the seed describes a
// controller that has already been updated and has limits set, not a fresh one.
void writePositionController(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        ModelStateWorld world;
        std::unique_ptr<Model> model = world.model("box");
        PositionController controller(*model);
        controller.setLimits(2.0f, 1.0f, 0.5f);
        controller.moveRight(true);
        FrameTimeStep step;
        // Time and step are both 0.5, as for a first frame that began at zero.
        step.game.time = 0.5;
        step.game.step = 0.5;
        controller.update(step);
        MemoryStream out(true);
        if (controller.write(out) <= 0)
            seeds.fail("position controller");
        seeds.put("position_controller", "moved", bytesOf(out));
    }
    ObjectRepository::setCurrent(nullptr);
}

// A character and a boat sent to a waypoint with a handler, keys held and a slot changed;
// then following a model, then stopped.
void writeMovers(Seeds& seeds)
{
    ObjectRepository repository;
    ObjectRepository::setCurrent(&repository);
    {
        ModelStateWorld world;
        // Declared before the controllers that refer to it, so it is destroyed after them.
        std::unique_ptr<Model> model = world.model("box");
        Character character(*model);
        BoatControl boat(*model);
        // The casts give both pointers one type; without them the braced list has no common
        // element type and the loop does not compile.
        for (ModelController* c : {static_cast<ModelController*>(&character), static_cast<ModelController*>(&boat)}) {
            c->flipRun();
            c->setCrouch(true);
            c->moveLeft(true);
            c->go2waypoint("{door==open}");
            c->setEvent("onmovedone", "moved");
            c->setCharacterSpeed(3, 1.5f);
            // Both movers get the same commands and seed names, so only the harness name keeps
            // their records apart.
            const char* harness = c == &character ? "character_state" : "boat_state";
            MemoryStream out(true);
            if (c->write(out) <= 0)
                seeds.fail("mover");
            seeds.put(harness, "commanded", bytesOf(out));
            // The follow target's form, then stopped.
            c->follow2model("hero", 2.0f, 5.0f);
            // A new stream for each record keeps the bytes of the earlier one out of it. The mover
            // itself is not reset: run, crouch, the left key and the changed speed slot were set
            // before this point and are not set again.
            MemoryStream following(true);
            if (c->write(following) <= 0)
                seeds.fail("mover following");
            seeds.put(harness, "following", bytesOf(following));
            c->stop();
            c->stay(); // the character drops its target, the boat keeps it
            MemoryStream stopped(true);
            if (c->write(stopped) <= 0)
                seeds.fail("mover stopped");
            seeds.put(harness, "stopped", bytesOf(stopped));
        }
        character.stop();
        boat.stop();
    }
    ObjectRepository::setCurrent(nullptr);
}

// The grid state's fields by hand: the object needs a scene's resource to write itself.
void writeGridState(Seeds& seeds)
{
    MemoryStream out(true);
    // The chain of calls below is itself the layout, so a change to the order or width of a field
    // in the grid state has to be repeated here by hand.
    StreamWriter w(out);
    w.shortLengthString("hero", 127).u32(2);
    // Twelve floats: the first nine form a 3x3 identity matrix, the last three are 3.5, 0 and 1.5.
    for (float f : {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 3.5f, 0.0f, 1.5f})
        w.f32(f);
    // The 3 is followed by three words whose upper halves run 1, 2, 3 while the lower half stays
    // 1.
    w.u32(3).u32(0x00010001).u32(0x00020001).u32(0x00030001).i32(4);
    for (float f : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f})
        w.f32(f);
    seeds.put("grid_state", "route", bytesOf(out));
}

// Builds a trail of three evenly spaced points directly in its point list, with no scene behind
// it. Time, x and distance all grow with the index: the last point, i = 2, has time 3, position
// (4, 0, 1) and distance 2.
void writeTrail(Seeds& seeds)
{
    SceneTrail trail;
    for (int i = 0; i < 3; ++i) {
        TrailPoint point;
        point.time = 1.0 + i;
        point.position = {float(i) * 2.0f, 0.0f, 1.0f};
        point.distance = float(i);
        trail.points.push_back(point);
    }
    MemoryStream out(true);
    if (trail.write(out) <= 0)
        seeds.fail("scene trail");
    seeds.put("scene_trail", "three", bytesOf(out));
}

} // namespace

// Runs the helpers one after another on the same Seeds object; each stores its bytes under the
// name of the harness that reads them.
void writeControlSeeds(Seeds& seeds)
{
    writeTargets(seeds);
    writePositionController(seeds);
    writeMovers(seeds);
    writeGridState(seeds);
    writeTrail(seeds);
}

} // namespace qm::fuzz
