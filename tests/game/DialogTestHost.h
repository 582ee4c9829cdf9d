/*
 * Answers what dialog code asks of the engine from maps and flags that a test fills in, and turns
 * the actions it requests into lines of text the test can compare. Constructing the host registers
 * it as the DialogHost instance and destroying it clears the instance, so hosts must not overlap
 * and one must outlive the dialogs that use it. Object ids are turned back into names before they
 * are noted. Scene sounds and voices share the set of playing names, which is how a test decides
 * when a sound has ended: it erases the name.
 */
#pragma once

#include "core/math/Pose.h"
#include "game/DialogHost.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm::test {

// The engine's side of dialogs for tests: named models and particles, sounds that play
// until the test ends them, and every call and posted event noted as text.
class DialogTestHost final : public DialogHost {
public:
    DialogTestHost() { DialogHost::setInstance(this); }
    ~DialogTestHost() override { DialogHost::setInstance(nullptr); }

    FrameTimeStep currentStep() override { return step; }
    bool hasScene() override { return scene; }
    uint32_t findParticle(const char* name) override { return idOf(particles, name); }
    uint32_t findModel(const char* name) override
    {
        // Failed searches count too, so a test can tell whether the code looks a model up again or
        // keeps the id it found.
        ++modelSearches;
        return idOf(models, name);
    }
    bool isModel(uint32_t object) override { return has(models, object); }
    bool isParticle(uint32_t object) override { return has(particles, object); }
    // Ids that no list knows also get 4; a test opts a model out by putting it in noInterest.
    float interestDistance(uint32_t model) override { return noInterest.count(model) ? 0.0f : 4.0f; }
    std::string objectName(uint32_t object) override
    {
        // Models are searched before particles, so an id used in both lists gives the model's
        // name. Tests should therefore keep ids distinct across the two maps.
        for (const auto* list : {&models, &particles})
            for (const auto& [name, id] : *list)
                if (id == object)
                    return name;
        return "";
    }
    bool stillFrameMode() override { return stillFrame; }
    uint32_t mainCharacter() override { return main; }
    // note() returns nothing, so the comma supplies the result; the other one-line actions do the
    // same.
    bool playCameraCommands(const CameraCommandList&) override { return note("camera"), true; }
    void stopCameraCommands(const FrameTimeStep&) override { note("camera stop"); }
    bool playSceneSound(int32_t channel, const char* name, const char* file) override
    {
        note("sound " + std::to_string(channel) + " " + name + " " + file);
        playing.insert(name);
        return true;
    }
    // The channel is ignored: one name counts as playing on whichever channel it is asked for.
    bool sceneSoundPlaying(int32_t, const char* name) override { return playing.count(name) != 0; }
    void deleteSceneSound(int32_t channel, const char* name) override
    {
        note("delete " + std::to_string(channel) + " " + name);
        playing.erase(name);
    }
    bool speak(uint32_t model, const char* file) override
    {
        note("speak " + objectName(model) + " " + file);
        // A voice is stored under the model's name, not the file's, because voicePlaying() is
        // asked by model.
        playing.insert(objectName(model));
        return true;
    }
    bool voicePlaying(uint32_t model) override { return playing.count(objectName(model)) != 0; }
    // Just notes the call. Unlike deleteSceneSound(), it leaves the name in playing, so
    // voicePlaying() stays true until the test erases it.
    void stopVoice(uint32_t model) override { note("stop voice " + objectName(model)); }
    bool playSequence(uint32_t object, const AnimationSequence&, int32_t channel) override
    {
        return note("sequence " + objectName(object) + " " + std::to_string(channel)), true;
    }
    bool teleport(uint32_t object, const char* destination) override
    {
        return note("teleport " + objectName(object) + " " + destination), true;
    }
    bool customizeElement(uint32_t object, const char* element, bool visible) override
    {
        // With visible false, element "lid" on the object crate is noted as "hide crate lid".
        return note(std::string(visible ? "show " : "hide ") + objectName(object) + " " + element), true;
    }
    bool setObjectPlay(uint32_t object, bool play) override
    {
        return note((play ? "play " : "pause ") + objectName(object)), true;
    }
    bool resetObject(uint32_t object) override { return note("reset " + objectName(object)), true; }
    bool linkSound(const char* sound, uint32_t object) override
    {
        return note(std::string("link ") + sound + " " + objectName(object)), true;
    }
    // An unknown name leaves out untouched, and the search is not noted.
    bool findPointWaypoint(const char* name, Pose& out) override
    {
        auto it = waypoints.find(name);
        if (it == waypoints.end())
            return false;
        out = it->second;
        return true;
    }
    bool aimPose(uint32_t object, const char* bone, Pose& out) override
    {
        note("aim " + objectName(object) + " " + bone);
        out = Pose{};
        // The object's id becomes the x coordinate, so a test can see whose pose was used: object
        // 7 gives (7, 0, 0).
        out.translation = {float(object), 0, 0};
        return true;
    }
    // Events go to their own list, apart from calls. The label and arguments are joined by spaces,
    // so label "go" with "a" and "b" becomes "go a b".
    void postEvent(const char* label, const std::vector<std::string>& args) override
    {
        std::string text = label;
        for (const std::string& arg : args)
            text += " " + arg;
        events.push_back(text);
    }

    void note(const std::string& call) { calls.push_back(call); }

    // Set by the test before each update; the host does not advance time itself.
    FrameTimeStep step;
    bool scene = true;
    bool stillFrame = false;
    uint32_t main = 0;
    int32_t modelSearches = 0;
    std::map<std::string, uint32_t> models;
    std::map<std::string, uint32_t> particles;
    std::set<uint32_t> noInterest;
    std::map<std::string, Pose> waypoints;
    std::set<std::string> playing;
    std::vector<std::string> calls;
    std::vector<std::string> events;

private:
    // Returns 0 for a name that is not listed, so objects in a test need ids other than 0. A null
    // name is looked up as an empty one, because building a std::string from null is undefined.
    static uint32_t idOf(const std::map<std::string, uint32_t>& list, const char* name)
    {
        auto it = list.find(name ? name : "");
        return it == list.end() ? 0 : it->second;
    }
    static bool has(const std::map<std::string, uint32_t>& list, uint32_t id)
    {
        for (const auto& entry : list)
            if (entry.second == id)
                return true;
        return false;
    }
};

} // namespace qm::test
