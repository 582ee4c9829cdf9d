/*
 * Turns a scene's text into the binary scene file in two stages: each line is parsed into one
 * SceneSource, then the whole is checked and written. A portal may name an area that comes later
 * in the text, so its sides are kept as words and resolved after the last line. The resolved
 * indices then feed the areas' portal lists, which have to be filled before writing. The line
 * readers return false with a message in error, and buildScene puts the line number in front.
 * Nothing reaches the output stream until every check has passed.
 */
#include "SceneText.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/stream/MemoryStream.h"
#include "core/stream/RecordNames.h"
#include "core/stream/StreamWriter.h"
#include "core/math/MathStream.h"
#include "model/ModelProperty.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/data/SceneFloats.h"
#include "scene/light/KzLight.h"
#include "scene/light/LightBounds.h"
#include "scene/pvs/ScenePvs.h"
#include "scene/waypoint/KzPose.h"

namespace qm::mkdata {
namespace {

struct Placed {
    std::string name;
    std::string resource;
    Pose pose;
    ModelProperty property;
};

// A portal's side as the text names it: an area's index (-1 outside) or its name, checked
// once every area is known.
struct PortalSide {
    // Owned by visibility.portals. The portal itself is on the heap, so this pointer stays good
    // while that vector grows.
    PvsPortal* portal;
    // 0 or 1, the index into PvsPortal::sides.
    int32_t side;
    std::string area;
    // Kept for the error message, because the area is looked up only after all lines are read.
    int line;
};

struct SceneSource {
    std::string name;
    std::vector<PortalSide> portalSides;
    // Set by buildScene before each readLine, so that readPortal can copy it into the sides it
    // records.
    int line = 0;
    std::vector<Placed> objects;
    std::vector<Placed> sprites;
    std::vector<std::unique_ptr<KzLight>> lights;
    std::vector<std::unique_ptr<KzPose>> waypoints;
    // Areas and portals are constructed with the address of this member, so keep the SceneSource
    // in place once reading has begun.
    ScenePvs visibility;
};

// Checks nothing itself: a bad number puts the stream in its fail state, the reads after it do
// nothing, and the caller finds out through complete().
Vector3 vec(std::istringstream& in)
{
    Vector3 v;
    in >> v.x >> v.y >> v.z;
    return v;
}

// False, with the line's form as the message, when a field was missing or not a number.
bool complete(const std::istringstream& in, const char* form, std::string& error)
{
    // Tests for failure and not for the end of input, since reading a line's last number may reach
    // the end without any error.
    if (!in.fail())
        return true;
    error = std::string("missing or bad fields, expected: ") + form;
    return false;
}

Pose at(const Vector3& position)
{
    Pose pose;
    pose.translation = position;
    return pose;
}

bool readLight(std::istringstream& in, SceneSource& scene, std::string& error)
{
    std::string kind, name;
    in >> kind >> name;
    // Any word but point and direct asks for type 99, and the null check below turns the missing
    // light into the error.
    std::unique_ptr<KzLight> light = createLightOfType(kind == "point" ? 0 : kind == "direct" ? 1 : 99);
    // The assignment binds before the comma, so error gets the text and the function returns
    // false; the other readers use the same form.
    if (!light)
        return error = "light kind must be point or direct", false;
    light->name = name;
    // A point light's line has no distance field, so its depth is set from this 0.
    float radius = 0, distance = 0;
    in >> radius;
    if (kind == "direct")
        in >> distance;
    const Vector3 position = vec(in);
    if (!complete(in, kind == "point" ? "light point NAME RADIUS X Y Z" : "light direct NAME RADIUS DISTANCE X Y Z",
                  error))
        return false;
    light->setPose(at(position));
    light->setSize(radius);
    light->setDepth(distance);
    light->colour = {1, 1, 1};
    // The loop ends when no word is left, which also sets the fail state; complete() is therefore
    // of use only inside the loop.
    for (std::string key; in >> key;) {
        if (key == "colour")
            light->colour = vec(in);
        else if (key == "flags")
            in >> light->flags;
        else if (key == "bone")
            in >> light->bone;
        else if (key == "lightset") {
            in >> light->lightsets[0];
            // One name serves all four times of day: "lightset hall" stores hall four times, while
            // "lightsets" takes a name for each.
            light->lightsets.fill(light->lightsets[0]);
        } else if (key == "lightsets")
            in >> light->lightsets[0] >> light->lightsets[1] >> light->lightsets[2] >> light->lightsets[3];
        else
            return error = "unknown light key " + key, false;
        // Checked after each key, because a failed read would make the next "in >> key" fail too
        // and end the loop as if the line were finished. "flags x" would then pass unnoticed.
        if (!complete(in, "colour R G B, flags N, bone NAME, lightset NAME or lightsets M D E N", error))
            return false;
    }
    // Comes after the options so that a colour given in the text is checked as well as the radius
    // and distance.
    if (const char* what = lightOutOfRange(*light))
        return error = "light " + name + ": " + what + " out of range", false;
    scene.lights.push_back(std::move(light));
    return true;
}

// Appends the records of one file, so several waypoints lines add up in the order of the text.
bool readWaypoints(const std::string& path, SceneSource& scene, std::string& error)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return error = "can't read " + path, false;
    std::ostringstream text;
    text << file.rdbuf();
    // Declared before the stream that reads from it, and so outlives it.
    const std::string content = text.str();
    MemoryStream stream(static_cast<const void*>(content.data()), int32_t(content.size()));
    for (;;) {
        std::unique_ptr<KzPose> waypoint;
        const int32_t result = KzPose::readText(stream, path, waypoint);
        // -2 marks the end of the records and is the normal way out; another negative result, or
        // no waypoint, is an error.
        if (result == -2)
            return true;
        if (result < 0 || !waypoint)
            return error = "bad waypoint record in " + path + " at line " + std::to_string(stream.lineNumber), false;
        scene.waypoints.push_back(std::move(waypoint));
    }
}

bool readArea(std::istringstream& in, SceneSource& scene, std::string& error)
{
    auto area = std::make_unique<PvsArea>(&scene.visibility);
    if (!(in >> area->name))
        return error = "area takes a name", false;
    // Each turn takes one whole box, so an area may have several, or none when only its name is
    // given.
    for (std::string key; in >> key;) {
        if (key != "box")
            return error = "area takes box CX CY CZ EX EY EZ", false;
        auto box = std::make_unique<IntersectionOBBox>();
        const Vector3 centre = vec(in);
        const Vector3 extents = vec(in);
        if (!complete(in, "area NAME box CX CY CZ EX EY EZ", error))
            return false;
        box->setMatrixAndExtents(at(centre), extents);
        area->boxes.push_back(std::move(box));
    }
    scene.visibility.areas.push_back(std::move(area));
    return true;
}

bool readPortal(std::istringstream& in, SceneSource& scene, std::string& error)
{
    auto portal = std::make_unique<PvsPortal>(&scene.visibility);
    // Kept as words, because a number can't be checked against the area count, nor a name looked
    // up, until all areas are read.
    std::string areas[2];
    in >> portal->name >> areas[0] >> areas[1];
    const Vector3 centre = vec(in);
    const Vector3 extents = vec(in);
    if (!complete(in, "portal NAME AREA0 AREA1 CX CY CZ EX EY EZ", error))
        return false;
    portal->box.setMatrixAndExtents(at(centre), extents);
    for (std::string key; in >> key;) {
        if (key != "door")
            return error = "portal takes door NAME", false;
        if (!(in >> portal->door.name))
            return error = "portal takes door NAME", false;
    }
    // Has to come before the move below, which leaves portal null. The object keeps its address
    // when its owner changes.
    for (int32_t side = 0; side < 2; ++side)
        scene.portalSides.push_back({portal.get(), side, areas[side], scene.line});
    scene.visibility.portals.push_back(std::move(portal));
    return true;
}

bool readLine(const std::string& line, const std::string& folder, SceneSource& scene, std::string& error)
{
    std::istringstream in(line);
    std::string key;
    // A comment takes a line of its own: # counts only as the first character of the first word.
    // Blank lines pass here too.
    if (!(in >> key) || key[0] == '#')
        return true;
    if (key == "name")
        return static_cast<bool>(in >> scene.name) || (error = "name takes a text", false);
    if (key == "object" || key == "sprite") {
        Placed placed;
        in >> placed.name >> placed.resource;
        placed.pose = at(vec(in));
        if (!complete(in, key == "object" ? "object NAME MODEL X Y Z" : "sprite NAME SOURCE X Y Z", error))
            return false;
        if (!withinScene(placed.pose))
            return error = key + " " + placed.name + ": position out of range", false;
        for (std::string option; in >> option;) {
            if (option != "texture")
                return error = "unknown object key " + option, false;
            if (!(in >> placed.property.textureSet))
                return error = "texture takes a number", false;
        }
        (key == "object" ? scene.objects : scene.sprites).push_back(std::move(placed));
        return true;
    }
    if (key == "light")
        return readLight(in, scene, error);
    if (key == "waypoints") {
        std::string file;
        if (!(in >> file))
            return error = "waypoints takes a file name", false;
        return readWaypoints(folder + "/" + file, scene, error);
    }
    if (key == "area")
        return readArea(in, scene, error);
    if (key == "portal")
        return readPortal(in, scene, error);
    return error = "unknown line: " + line, false;
}

// Each portal side names an area that exists (by index, -1 for outside, or by name).
bool resolvePortalSides(SceneSource& scene, std::string& error)
{
    const auto& areas = scene.visibility.areas;
    for (const PortalSide& s : scene.portalSides) {
        // -2 means not found, as -1 is already the valid index for outside.
        int32_t index = -2;
        char* end = nullptr;
        const long number = std::strtol(s.area.c_str(), &end, 10);
        // A word that is a number to its last character is an index, anything else a name: "2" is
        // the third area, "2b" an area called 2b. An area whose name is a plain number can thus be
        // reached only by its index.
        if (!s.area.empty() && *end == '\0') {
            // With three areas, -1 to 2 are accepted and 3 leaves the index at -2.
            if (number >= -1 && number < long(areas.size()))
                index = int32_t(number);
        } else {
            // The search runs to the end, so among areas of the same name the last one is taken.
            for (size_t i = 0; i < areas.size(); ++i)
                if (areas[i]->name == s.area)
                    index = int32_t(i);
        }
        if (index == -2) {
            // Adds the line number itself, because buildScene prefixes only the errors of
            // readLine.
            error = "line " + std::to_string(s.line) + ": portal " + s.portal->name + " names area " + s.area +
                    ", which does not exist";
            return false;
        }
        s.portal->sides[size_t(s.side)].area = index;
    }
    return true;
}

// Every area lists the portals on its sides, in portal order: the walk leaves an area
// through its list.
void listPortalsInAreas(SceneSource& scene)
{
    // Needs resolvePortalSides to have succeeded: the side's area is used as an index with no
    // further check.
    auto& areas = scene.visibility.areas;
    const auto& portals = scene.visibility.portals;
    for (size_t p = 0; p < portals.size(); ++p) {
        for (const PvsPortal::Side& side : portals[p]->sides) {
            if (side.area < 0)
                continue;
            std::vector<int32_t>& list = areas[size_t(side.area)]->portals;
            // A portal with both sides in one area is listed there once: portal 4 between area 1
            // and area 1 adds a single 4.
            if (std::find(list.begin(), list.end(), int32_t(p)) == list.end())
                list.push_back(int32_t(p));
        }
    }
}

// The order of the writes is the file's layout: magic, name, then objects, sprites, lights and
// waypoints, each list after its count, and the visibility data last.
void writeScene(const SceneSource& scene, MemoryStream& stream)
{
    StreamWriter out(stream);
    out.u32(KzSceneDataInstance::kMagic);
    writeName8(out, scene.name);
    out.u32(uint32_t(scene.objects.size()));
    for (const Placed& object : scene.objects) {
        writeName8(out, object.name);
        writeName8(out, object.resource);
        writePose(out, object.pose);
        // Writes to the stream that out also writes to, so these calls must stay in file order.
        object.property.write(stream);
    }
    out.u32(uint32_t(scene.sprites.size()));
    for (const Placed& sprite : scene.sprites) {
        writeName8(out, sprite.name);
        writeName8(out, sprite.resource);
        writePose(out, sprite.pose);
    }
    out.u32(uint32_t(scene.lights.size()));
    for (const auto& light : scene.lights)
        KzLight::writeBinary(stream, *light);
    out.u32(uint32_t(scene.waypoints.size()));
    for (const auto& waypoint : scene.waypoints)
        KzPose::writeBinary(stream, *waypoint);
    scene.visibility.write(stream);
}

// A light lights only models under its own light set, so a light without one for a time of
// day lights nothing then.
void warnOfDarkLights(const SceneSource& scene, std::vector<std::string>& warnings)
{
    // In the order of the lightsets array, which is also the order of the names after "lightsets".
    static const char* const kTimes[4] = {"morning", "day", "evening", "night"};
    for (const auto& light : scene.lights)
        for (size_t mode = 0; mode < 4; ++mode)
            if (light->lightsets[mode].empty())
                warnings.push_back("light " + light->name + " names no light set for the " + kTimes[mode] +
                                   ": it lights nothing then");
}

} // namespace

bool buildScene(const std::string& text, const std::string& folder, MemoryStream& out, std::string& error,
                std::vector<std::string>& warnings)
{
    SceneSource scene;
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Blank and comment lines count too, so the number matches what an editor shows.
        ++number;
        scene.line = number;
        // getline removes only the LF; without this the message for an unknown line of a CRLF file
        // would quote the CR.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!readLine(line, folder, scene, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    if (!resolvePortalSides(scene, error))
        return false;
    listPortalsInAreas(scene);
    warnOfDarkLights(scene, warnings);
    writeScene(scene, out);
    return true;
}

} // namespace qm::mkdata
