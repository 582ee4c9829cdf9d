// Seeds of the core's readers: compressed blocks, INI files, clocks, volumes, blenders,
// smoothers and field lines.
#include "Seeds.h"
#include "core/config/IniFile.h"
#include "core/fade/BlenderHeader.h"
#include "core/math/Matrix3.h"
#include "core/smooth/QuadSmooth.h"
#include "core/smooth/VectorSmoother.h"
#include "core/stream/MemoryStream.h"
#include "core/time/TimeManager.h"
#include "core/volume/Intersection.h"
#include "core/volume/IntersectionFrustum.h"

#include <string>

namespace qm::fuzz {
namespace {

// Each function here builds one core object from fixed values, has it serialize itself into a
// MemoryStream and stores the bytes with seeds.put under a category and a name. validData is the
// exception, as it stores literal text without running a writer. The functions share nothing but
// the Seeds passed in, so none of them depends on another having run first. Where a writer's
// result is tested, a negative value is reported through seeds.fail.
void packedBlocks(Seeds& seeds)
{
    std::string content;
    // The cycle abcdefg fits 42 times into 294 bytes and abcdef fills the last six, so the
    // compressing pass has long repeats to shorten.
    for (int i = 0; i < 300; ++i)
        content += char('a' + i % 7);
    // The same 300 bytes go through both settings, so the two seeds differ only in how writePacked
    // stored them.
    for (const bool compress : {true, false}) {
        MemoryStream block;
        block.write(content.data(), int32_t(content.size()));
        MemoryStream out;
        if (block.writePacked(out, compress, 9) < 0)
            seeds.fail("packed block");
        seeds.put("packed_block", compress ? "zlib" : "bare", bytesOf(out));
    }
}

void iniFiles(Seeds& seeds)
{
    // The seed is not this text but what writeAll makes of it after parsing. The text varies the
    // spacing around the equals sign and has comments, a quoted value and a section without keys.
    const std::string text = "; the player's settings\n[video]\nwidth = 1024\nheight=768\n; windowed\nwindowed = 1\n"
                             "[sound]\nvolume = 0.75\nname = \"quoted value\"\n[empty]\n";
    MemoryStream source(text.data(), int32_t(text.size()));
    IniFile ini;
    ini.parse(source, false);
    MemoryStream out;
    if (ini.writeAll(out) < 0)
        seeds.fail("ini");
    seeds.put("ini_file", "written.ini", bytesOf(out));
}

void clocks(Seeds& seeds)
{
    TimeManager clocks;
    clocks.update();
    clocks.update();
    MemoryStream out;
    if (clocks.writeState(out) < 0)
        seeds.fail("clocks");
    seeds.put("clocks", "state", bytesOf(out));
}

void volumes(Seeds& seeds)
{
    Pose pose;
    rotationFromAxisAngle(pose.rotation, 0.5f, 0, 1, 0);
    pose.translation = {1, 2, 3};
    MemoryStream all;
    // Each volume is written twice, once alone for its own seed and once appended to all, which so
    // ends up holding the three kinds back to back with the frustum last.
    for (const uint32_t kind : {uint32_t(Intersection::Box), uint32_t(Intersection::Sphere), uint32_t(Intersection::None)}) {
        auto volume = createIntersection(kind);
        // createIntersection may yield null. The null pointer still goes to writeIntersection
        // below, so that kind gets its seed too.
        if (volume)
            volume->setMatrixAndExtents(pose, {1, 2, 0.5f});
        MemoryStream one;
        writeIntersection(one, volume.get());
        writeIntersection(all, volume.get());
        seeds.put("volumes", "kind" + std::to_string(kind), bytesOf(one));
    }
    IntersectionFrustum frustum;
    frustum.setPerspective(90, 60, 0.1f, 100);
    frustum.setView(pose, pose);
    writeIntersection(all, &frustum);
    seeds.put("volumes", "all", bytesOf(all));
}

void blenders(Seeds& seeds)
{
    BlenderHeader blender;
    blender.beginFadeIn(0.0, 1.5);
    blender.update(0.5);
    // No update follows this call, so the header is saved with the fade-out begun but not yet
    // advanced.
    blender.beginFadeOut(3.0, 1.0);
    MemoryStream out;
    if (blender.write(out) < 0)
        seeds.fail("blender");
    seeds.put("blender", "fading", bytesOf(out));
}

void smoothers(Seeds& seeds)
{
    VectorSmoother vector;
    vector.setStageTimes(3, 0.1f, 0.05f);
    vector.reset({1, 2, 3}, 0.0);
    vector.setTarget({4, 5, 6}, 0.5);
    vector.update(0.75);
    MemoryStream vectorOut;
    if (vector.write(vectorOut) < 0)
        seeds.fail("vector smoother");
    seeds.put("smoothers", "vector", bytesOf(vectorOut));
    // The release has to stay behind write, which needs the smoother's state; vectorOut keeps the
    // bytes on its own.
    vector.release();
    QuadSmooth quad;
    quad.initStages(2);
    quad.update(0.5);
    MemoryStream quadOut;
    if (quad.write(quadOut) < 0)
        seeds.fail("quad smoother");
    seeds.put("smoothers", "quad", bytesOf(quadOut));
    quad.release();
}

void validData(Seeds& seeds)
{
    // A further pos line stands after end, so the input goes on past that word.
    seeds.put("valid_data", "fields.txt", "# positions\npos 1 2 3\n\npos 4 5 6\nrot 0 0 0 1\nend\npos 7 8 9\n");
}

} // namespace

void writeCoreSeeds(Seeds& seeds)
{
    packedBlocks(seeds);
    iniFiles(seeds);
    clocks(seeds);
    volumes(seeds);
    blenders(seeds);
    smoothers(seeds);
    validData(seeds);
}

} // namespace qm::fuzz
