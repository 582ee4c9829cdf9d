#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace qm::test {

// What the played demo shows of its room: the draws of each presented frame, read from a
// recording card's transcript file, and the pictures OpenGL presented (QM_FRAME_SHOTS), sorted
// by the colours of the demo's pictures. The demo's screen "main" is a backdrop over the whole
// screen with the door's picture at (400, 200), 160 x 320, on the 1024 x 768 virtual screen;
// its subtitle line lies at (112, 680), 800 wide; the hero is a green mesh of five vertices
// and three triangles.

// The draws of one presented frame.
struct FrameDraws {
    int32_t draws = 0;
    int32_t backdrop = 0;
    int32_t doorSprite = 0; // the door's picture, shut or open
    int32_t hero = 0;
    int32_t subtitle = 0; // text in the subtitle line
    int32_t sky = 0;
    int32_t screenQuads = 0; // every screen picture and overlay image
    int32_t meshes = 0;      // every model mesh, the hero's and the sky's among them
    int32_t texts = 0;       // every run of text (and the particles' batches)
};

// One entry a present, in order.
std::vector<FrameDraws> transcriptFrames(const std::string& path);

// The runs of frames that drew something, as [first, end) index ranges: the room's load and
// the restore present frames that draw nothing, between the runs.
std::vector<std::pair<size_t, size_t>> drawingRuns(const std::vector<FrameDraws>& frames);

// What one presented picture shows.
struct ShotView {
    uint64_t frame = 0;
    bool room = false; // the backdrop covers much of the screen
    bool doorShut = false;
    bool doorOpen = false;
    bool hero = false;
    bool subtitle = false;
    bool fire = false;
};

// The pictures QM_FRAME_SHOTS wrote into the folder, in frame order.
std::vector<ShotView> readShots(const std::string& folder);
std::string describe(const std::vector<ShotView>& shots);

// Whether a save's picture (the JPEG at the start of a save file) shows the room's screen
// with the hero, rather than one colour.
bool savePictureShowsTheRoom(const std::vector<uint8_t>& save, std::string& seen);

} // namespace qm::test
