// The scene data tool: builds the engine's scene, light-set and sky files from text,
// and exports scene lights and waypoints as XML with the engine's own writers.
//   qm-mkdata scene IN.txt OUT.ms4      a scene from lines (# starts a comment):
//       name NAME
//       object NAME MODEL X Y Z [texture N]
//       sprite NAME SOURCE X Y Z
//       light point NAME RADIUS X Y Z [colour R G B] [flags N] [bone NAME] [lightset NAME]
//       light direct NAME RADIUS DISTANCE X Y Z [colour R G B] [flags N] [bone NAME]
//                                     [lightsets MORNING DAY EVENING NIGHT]
//                                     (a light lights the models under its light set only;
//                                     a light without one for a time of day is warned of;
//                                     colours 0..10, radius and distance 0.001..100000)
//       waypoints FILE                (waypoint text records, relative to IN)
//       area NAME box CX CY CZ EX EY EZ [box ...]
//       portal NAME AREA0 AREA1 CX CY CZ EX EY EZ [door NAME]   (areas by index, -1 outside, or name)
//   qm-mkdata lightset IN.txt OUT.ls   a light set from its source text (colours up to 2550)
//   qm-mkdata sky IN.txt OUT.sky       sky settings from their text
//   qm-mkdata rain IN.txt OUT.rain     a rain setup (RainText.h), named after OUT
//   qm-mkdata raindata IN.txt OUT.raindata   a rain grid with flat cells (RainText.h)
//   qm-mkdata wp IN.txt OUT.wp         scene waypoints from their text records, sorted by name
//   qm-mkdata actions IN.txt OUT.as    screen actions from their source text (ActionsFile.h)
//   qm-mkdata quest IN.txt OUT.quest   quests from their text (QuestText.h)
//   qm-mkdata --xml scene IN.ms4 OUT.xml
//   qm-mkdata model IN.txt OUT.mh4     a mesh model, header OUT.mh4 and data OUT.mkz:
//       source X Y Z
//       element NAME                  (then, for its first level of detail:)
//         kind K                      vertex layout 0..24 (default 4; 5 with bones)
//         vertex X Y Z [U V]          with blend weights: all on the first bone
//         triangle A B C
//         bone NAME [motion]          motion: the bone carries the root motion; with blend
//                                     weights the bones take palette places in name order
//         texture NAME                the diffuse texture
//         material KIND               the material kind 0..61 (default 3, unlit; 6 takes lights)
//       zone NAME X Y Z HX HY HZ [bone NAME]
//   qm-mkdata sprite IN.txt OUT.mh4    a sprite model from lines, header OUT.mh4 and its empty
//                                      data part OUT.mkz (the game loads both, as for any model):
//       sprite ID TEXTURE X Y DX DY DEPTH [animated] [alpha]
//   qm-mkdata --xml model IN.mh4 OUT.xml
//   qm-mkdata grid IN.txt OUT.grid      a walk grid from lines (# starts a comment):
//       lattice COLUMNS ROWS [FIRST_COLUMN]   places: rows 0.., column offsets 0..
//       cell SIZE | first_row N | height OFFSET SCALE | step MAX_CLIMB | extra A B C
//       ground C0 R0 C1 R1 HEIGHT      floor height over a rectangle of places
//       layer C0 R0 C1 R1 HEIGHT       a further floor (a gallery, a bridge)
//       hole C0 R0 [C1 R1]             no floor
//       blocked C0 R0 [C1 R1]          floors blocked
//   qm-mkdata physics IN.txt OUT.fh4   physics model data (PhysicsText.h); OUT.fkz beside it
//   qm-mkdata surface IN.txt OUT.mat   a physics surface from its source text, named after IN
//   qm-mkdata --xml physics IN.fh4 OUT.xml
//   qm-mkdata anim IN.txt OUT.ani4     a skeletal animation, with OUT.events beside it when
//                                      it has events (# starts a comment):
//       frames N                      frame count, 25 per second
//       loop
//       track BONE                    (then one key per frame from frame 0:)
//         key TX TY TZ [RX RY RZ RW [SX SY SZ]]
//       event ENTER LEAVE CODE=ARGUMENT
//   qm-mkdata lip IN.trk OUT.lip, adb IN.txt OUT.adb, amap IN.txt OUT.amap: lip-sync tracks,
//                                      animation rules and bone maps (SpeechText.h)
//   qm-mkdata effect IN.txt OUT.effect  a particle effect; settings of the effect first, then
//                                      its layers (# starts a comment; a CURVE is a value V or
//                                      a line A:B over the cycle or the particle's age):
//       name NAME | sound NAME | mode 0|1 | max N | replace 0|1|2 | worldspace
//       killbox X0 Y0 Z0 X1 Y1 Z1 | timescale T | order N | detail N | scale S
//                                     (max 0..10000, time scale within ±100)
//       layer NAME                    (emits 0:10 particles a 1 s looping cycle, each living 1 s)
//         box X0 Y0 Z0 X1 Y1 Z1 | sphere INNER OUTER | offset X Y Z | jitter X Y Z
//         velocity CURVE CURVE CURVE  x, y, z over the cycle
//         speed|lifetime|emission|size|rotation CURVE [CURVE]   two bounds (one: both;
//                                     lifetimes within ±3600 s, emission within ±1e6)
//         cycle SECONDS [VARIATION] | once
//         gravity G | drag K [MODE]
//         particle size|rotation|red|green|blue|alpha|stretch CURVE
//         texture NAME | quad KIND | billboard OFFSET | blend MODE
//         material A B C D              the material's parameters (default 0.01 0.01 0.01 1;
//                                       the fixed pipeline takes A B C, doubled, as the colour)
//         frames COUNT HEIGHT [MODE [FPS_MIN FPS_MAX]] | columns COUNT WIDTH
//   qm-mkdata dlg IN.txt OUT.dlg         a dialog, its labels sorted by name (DialogText.h)
//   qm-mkdata font IN.txt OUT.font4     a bitmap font (# starts a comment):
//       builtin                       the 8x8 font: ASCII and U+0410..U+0417 (its texture:
//                                     qm-image font8x8 OUT.dds)
//       line_height H | value V
//       glyph U_LEFT U_RIGHT V_TOP V_BOTTOM ADVANCE
//       range FIRST LAST GLYPH        codes first..last are the glyphs from GLYPH on
//       bytes B...                    the trailing bytes kept with the font
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "AnimText.h"
#include "DialogText.h"
#include "EffectText.h"
#include "FontText.h"
#include "ModelText.h"
#include "GridText.h"
#include "PhysicsText.h"
#include "SceneText.h"
#include "SpeechText.h"
#include "QuestText.h"
#include "WaypointFile.h"
#include "ActionsFile.h"
#include "animation/KzAnimData.h"
#include "core/stream/MemoryStream.h"
#include "core/stream/StreamWriter.h"
#include "core/xml/XmlDocument.h"
#include "core/xml/XmlNode.h"
#include "pathgrid/KzGridData.h"
#include "physics/KzPhysicsModelData.h"
#include "render/font/FontData.h"
#include "physics/SurfaceRecord.h"
#include "physics/SurfaceSource.h"
#include "scene/LightSetSource.h"
#include "scene/data/KzSceneDataInstance.h"
#include "scene/light/KzLight.h"
#include "scene/light/LightBounds.h"
#include "scene/particle/KzParticleData.h"
#include "scene/sky/SkySource.h"
#include "scene/rain/KzRainMapData.h"
#include "RainText.h"
#include "SourceNumberLines.h"
#include "scene/waypoint/KzPose.h"

namespace {

bool readFile(const std::string& path, std::string& text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream content;
    content << in.rdbuf();
    text = content.str();
    return true;
}

bool writeFile(const std::string& path, const void* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), std::streamsize(size));
    return static_cast<bool>(out);
}

bool writeStream(const std::string& path, qm::MemoryStream& stream)
{
    return writeFile(path, stream.data(), size_t(stream.size()));
}

std::string stem(const std::string& path)
{
    return std::filesystem::path(path).stem().string();
}

int lightSet(const std::string& text, const std::string& input, const std::string& output)
{
    qm::LightSet set;
    set.name = stem(output);
    std::string error;
    if (!qm::parseLightSetSource(text, set, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    if (const char* what = qm::lightSetOutOfRange(set)) {
        std::fprintf(stderr, "%s: %s out of range\n", input.c_str(), what);
        return 1;
    }
    qm::MemoryStream record;
    qm::StreamWriter writer(record);
    set.write(writer);
    qm::MemoryStream file;
    if (!writer.ok() || record.writePacked(file, true, 9) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int sky(const std::string& text, const std::string& input, const std::string& output)
{
    qm::KzSkyDataInstance settings;
    const std::string name = stem(output);
    std::string error;
    if (!qm::parseSkySource(text, name.c_str(), settings, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (settings.write(file) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int rain(const std::string& text, const std::string& output, bool grid)
{
    qm::KzRainMapData data(stem(output));
    std::string error;
    if (!(grid ? qm::mkdata::buildRainGrid(text, data, error) : qm::mkdata::buildRainSetup(text, data, error))) {
        std::fprintf(stderr, "qm-mkdata: %s\n", error.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (data.write(file, !grid) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int scene(const std::string& text, const std::string& input, const std::string& output)
{
    qm::MemoryStream file;
    std::string error;
    std::vector<std::string> warnings;
    const std::string folder = std::filesystem::path(input).parent_path().string();
    const bool built = qm::mkdata::buildScene(text, folder.empty() ? "." : folder, file, error, warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "%s: warning: %s\n", input.c_str(), warning.c_str());
    if (!built) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    return writeStream(output, file) ? 0 : 1;
}

int exportScene(const std::string& bytes, const std::string& input, const std::string& output)
{
    qm::MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    std::unique_ptr<qm::KzSceneDataInstance> data;
    if (qm::KzSceneDataInstance::readFromStream(input.c_str(), stream, data) < 0 || !data) {
        std::fprintf(stderr, "%s: not a scene file\n", input.c_str());
        return 1;
    }
    qm::XmlDocument document;
    qm::XmlNode& root = document.addRoot("scene");
    root.setAttribute("name", "%s", data->name.c_str());
    qm::XmlNode& lights = root.addChild("lights");
    for (const auto& light : data->lights)
        light->writeXml(lights);
    qm::XmlNode& waypoints = root.addChild("waypoints");
    for (const auto& waypoint : data->waypoints)
        waypoint->exportXml(waypoints);
    const std::string content = document.content();
    return writeFile(output, content.data(), content.size()) ? 0 : 1;
}

int model(const std::string& text, const std::string& input, const std::string& output)
{
    // Doubling as they grow: a fixed step would copy a large skeleton's header once a step.
    qm::MemoryStream header(true);
    qm::MemoryStream data(true);
    std::string error;
    if (!qm::mkdata::buildModel(text, header, data, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    const std::string dataPath = std::filesystem::path(output).replace_extension(".mkz").string();
    return writeStream(output, header) && writeStream(dataPath, data) ? 0 : 1;
}

int sprites(const std::string& text, const std::string& input, const std::string& output)
{
    qm::MemoryStream header;
    std::string error;
    if (!qm::mkdata::buildSprites(text, header, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    const std::string dataPath = std::filesystem::path(output).replace_extension(".mkz").string();
    return writeStream(output, header) && writeFile(dataPath, "", 0) ? 0 : 1;
}

int exportModel(const std::string& bytes, const std::string& input, const std::string& output)
{
    std::string xml;
    if (!qm::mkdata::exportModel(bytes, stem(input), xml)) {
        std::fprintf(stderr, "%s: not a model header\n", input.c_str());
        return 1;
    }
    return writeFile(output, xml.data(), xml.size()) ? 0 : 1;
}

int grid(const std::string& text, const std::string& input, const std::string& output)
{
    qm::KzGridData data;
    std::string error;
    if (!qm::mkdata::buildGrid(text, data, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (data.writeFile(file) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int physics(const std::string& text, const std::string& input, const std::string& output)
{
    qm::KzPhysicsModelData data;
    std::string error;
    if (!qm::mkdata::buildPhysicsModel(text, data, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    qm::MemoryStream header, geometry;
    if (data.writeHeader(header) < 0 || data.writeData(geometry) < 0)
        return 1;
    const std::string dataPath = std::filesystem::path(output).replace_extension(".fkz").string();
    return writeStream(output, header) && writeStream(dataPath, geometry) ? 0 : 1;
}

int surface(const std::string& text, const std::string& input, const std::string& output)
{
    qm::SurfaceRecord record;
    record.name = stem(input).substr(0, 127);
    if (!qm::parseSurfaceSource(text, record.name, record)) {
        std::fprintf(stderr, "%s: not a surface source\n", input.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (record.writeResource(file) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int exportPhysics(const std::string& bytes, const std::string& input, const std::string& output)
{
    qm::MemoryStream stream(static_cast<const void*>(bytes.data()), int32_t(bytes.size()));
    qm::KzPhysicsModelData data;
    if (data.readHeaderRecords(stream) < 0) {
        std::fprintf(stderr, "%s: not a physics model header\n", input.c_str());
        return 1;
    }
    qm::XmlDocument document;
    qm::XmlNode& root = document.addRoot("physics");
    root.setAttribute("name", "%s", stem(input).c_str());
    data.writeXml(root);
    const std::string content = document.content();
    return writeFile(output, content.data(), content.size()) ? 0 : 1;
}

int animation(const std::string& text, const std::string& input, const std::string& output)
{
    qm::KzAnimData data;
    std::string events;
    std::string error;
    if (!qm::mkdata::buildAnimation(text, data, events, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (data.write(file) < 0 || !writeStream(output, file))
        return 1;
    const std::string eventsPath = std::filesystem::path(output).replace_extension(".events").string();
    return events.empty() || writeFile(eventsPath, events.data(), events.size()) ? 0 : 1;
}

int effect(const std::string& text, const std::string& input, const std::string& output)
{
    qm::KzParticleData data;
    std::string error;
    if (!qm::mkdata::buildEffect(text, data, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (data.write(file) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int font(const std::string& text, const std::string& input, const std::string& output)
{
    qm::FontData data;
    std::string error;
    if (!qm::mkdata::buildFont(text, data, error)) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    qm::MemoryStream file;
    if (data.write(file) < 0)
        return 1;
    return writeStream(output, file) ? 0 : 1;
}

int usage()
{
    std::fprintf(stderr, "usage: qm-mkdata scene|lightset|sky|rain|raindata|model|sprite|grid|physics|surface|anim|effect|lip|adb|amap|wp|font|dlg|quest|actions IN.txt OUT\n"
                         "       qm-mkdata --xml scene|model|physics IN OUT.xml\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool xml = argc == 5 && std::string(argv[1]) == "--xml";
    if (argc != 4 && !xml)
        return usage();
    const std::string kind = argv[xml ? 2 : 1], input = argv[xml ? 3 : 2], output = argv[xml ? 4 : 3];
    std::string text;
    if (!readFile(input, text)) {
        std::fprintf(stderr, "can't read %s\n", input.c_str());
        return 1;
    }
    if (xml && kind == "model")
        return exportModel(text, input, output);
    if (xml && kind == "physics")
        return exportPhysics(text, input, output);
    if (xml)
        return kind == "scene" ? exportScene(text, input, output) : usage();
    if (qm::mkdata::reportBadNumberLine(input, qm::mkdata::badNumberLine(kind, text)))
        return 1;
    if (kind == "scene")
        return scene(text, input, output);
    if (kind == "lightset")
        return lightSet(text, input, output);
    if (kind == "sky")
        return sky(text, input, output);
    if (kind == "rain" || kind == "raindata")
        return rain(text, output, kind == "raindata");
    if (kind == "model")
        return model(text, input, output);
    if (kind == "sprite")
        return sprites(text, input, output);
    if (kind == "grid")
        return grid(text, input, output);
    if (kind == "physics")
        return physics(text, input, output);
    if (kind == "surface")
        return surface(text, input, output);
    if (kind == "anim")
        return animation(text, input, output);
    if (kind == "effect")
        return effect(text, input, output);
    if (kind == "lip")
        return qm::mkdata::lipCommand(text, input, output);
    if (kind == "adb")
        return qm::mkdata::adbCommand(text, input, output);
    if (kind == "amap")
        return qm::mkdata::amapCommand(text, input, output);
    if (kind == "wp")
        return qm::mkdata::waypoints(text, input, output);
    if (kind == "actions")
        return qm::mkdata::actions(text, input, output);
    if (kind == "font")
        return font(text, input, output);
    if (kind == "dlg")
        return qm::mkdata::dialogs(text, input, output);
    if (kind == "quest")
        return qm::mkdata::quests(text, input, output);
    return usage();
}
