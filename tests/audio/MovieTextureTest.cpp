/*
 * Plays generated movies into textures on a recording device and checks which frame number each
 * texture shows. package() must come first: it writes the archive, builds the database, starts
 * sound and creates the movie manager that texture() and frame() need. The sound and the video
 * have separate clocks, and frame() moves both by amounts the test picks, which is how one is made
 * to lag behind the other. shownFrame() then reads the frame number out of the pixels.
 */
#include "AudioFixture.h"

#include "audio/MovieBinkData.h"
#include "audio/MovieDataManager.h"
#include "audio/PackageMovieFiles.h"
#include "audio/PackageSoundFiles.h"
#include "audio/Sound.h"
#include "audio/SoundChannel.h"
#include "core/paths/AppPaths.h"
#include "core/time/FrameTimeStep.h"
#include "platform/gfx/Records.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "platform/movie/synthetic/ManualMovieClock.h"
#include "platform/sound/memory/MemoryOutput.h"
#include "render/texture/DXMovieTextureHandler.h"
#include "render/texture/TextureHandle.h"
#include "render/texture/TextureRegistry.h"
#include "resources/FilePackageDBData.h"
#include "resources/PackageWriter.h"
#include "support/TempFolder.h"

#include <fstream>
#include <iterator>

namespace qm::test {

namespace {

// A JPEG made by qm-image with these arguments.
std::vector<uint8_t> makeJpeg(const std::string& arguments)
{
    TempFolder folder;
    const std::string path = folder.native("image.jpg");
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/qm-image jpeg " + path + " " + arguments;
    // A failed tool run gives an empty vector, so the trouble shows up later, in the test that
    // packages the bytes.
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A movie made by qm-movie with these arguments.
std::vector<uint8_t> makeMovie(const std::string& arguments)
{
    TempFolder folder;
    const std::string path = folder.native("movie.bik");
    const std::string command = std::string(QM_BINARY_DIR) + "/bin/qm-movie " + arguments + " " + path;
    if (std::system(command.c_str()) != 0)
        return {};
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

gfx::PresentParameters windowed()
{
    gfx::PresentParameters p;
    p.backBufferWidth = 800;
    p.backBufferHeight = 600;
    p.backBufferFormat = gfx::Format::X8R8G8B8;
    p.swapEffect = gfx::SwapEffect::Copy;
    p.windowed = true;
    p.presentationInterval = gfx::interval::Immediate;
    return p;
}

// Movies in a package, textures on a recording device, the sound system on a memory output
// and the video paced by a clock the test moves.
class MovieTextures : public AudioFixture {
protected:
    void SetUp() override
    {
        gfx::PresentParameters params = windowed();
        ASSERT_EQ(factory.createDevice(0, gfx::DeviceType::Hal, nullptr, gfx::createflag::HardwareVertexProcessing,
                                       params, device),
                  gfx::Result::Ok);
        // The device and the current registry must be in place before a test asks for a texture.
        registry.environment().device = device.get();
        TextureRegistry::setCurrent(&registry);
    }

    void TearDown() override
    {
        // The handles let go first, then the movies, then the textures. The movie manager may
        // still be null here if package() stopped early, hence the check in the loop below.
        for (auto& handle : handles)
            handle->release(true);
        // Movies go before the textures they draw into.
        while (movies && !movies->instances().empty())
            movies->popMovie(movies->instances().front().get());
        // The textures are destroyed while the registry is still current and the movie manager
        // attached to its environment still exists.
        registry.destroyAll();
        TextureRegistry::setCurrent(nullptr);
        movies.reset();
    }

    // Packages the files, then starts sound and the movie manager over the package.
    void package(const std::vector<PackageWriter::File>& files)
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the database is built. The files parameter hides the fixture's in-memory files of the
        // same name. A failed ASSERT in this helper leaves only the helper, and the test itself
        // goes on.
        std::ofstream(folder.native("data.txt")) << "[data#.pak]\n.bik >> movies\n";
        PackageWriter writer(0, 0);
        for (const auto& f : files)
            ASSERT_TRUE(writer.add(f));
        ASSERT_TRUE(writer.save(folder.engine("data000.pak")));
        paths.setupFor(folder.engine("game.exe"), folder.engine("appdata"));
        ASSERT_TRUE(database.build());
        // Attaches a copy of the present services with just the file source replaced, which keeps
        // the memory output and leaves the streaming thread off. This comes before start(), so
        // that the system starts on the packaged files.
        system->attach([&] {
            SoundServices s = system->services();
            s.files = std::make_shared<PackageSoundFiles>(database);
            return s;
        }());
        ASSERT_TRUE(start());
        // The manager gets the very clock that frame() advances, so no video time passes unless a
        // test asks for it.
        movies = std::make_unique<MovieDataManager>(*system, std::make_shared<PackageMovieFiles>(database), clock,
                                                    "ffmpeg");
        movies->attach(registry.environment());
        registry.environment().database = &database;
    }

    static PackageWriter::File bik(const std::string& name, const std::string& arguments)
    {
        return {".bik", "movie", name, makeMovie(arguments), 0, false};
    }

    // The texture of that name, referenced once. A movie texture asks for its movie looping;
    // a one-shot movie is asked for as a still image asks for it (play only).
    DXTextureHandler* texture(const char* name, bool loop = true)
    {
        DXTextureHandler* handler = registry.getOrCreate(name, DXTextureHandler::kMovie, false);
        // The handle is kept in the fixture so that the texture stays referenced until TearDown
        // releases it.
        handles.push_back(std::make_unique<TextureHandle>());
        handles.back()->init(name, 0, 0, 0, 0);
        EXPECT_TRUE(DXTextureHandler::attach(0, handler, 0, *handles.back()));
        if (loop)
            handler->allocate();
        else
            movies->pushMovie(*handler, MovieDataManager::kPlay);
        return handler;
    }

    // One frame: the sound's world clock moves by soundMs, the video's clock by movieMs.
    void frame(uint32_t soundMs, uint32_t movieMs)
    {
        // cycle() has to run first, because it advances worldTime, which the step below copies.
        // The video clock moves after the sound has been updated, so updateAll() compares the
        // movie with a sound position that is already current.
        cycle(soundMs);
        FrameTimeStep step;
        step.world.time = worldTime;
        step.world.step = soundMs / 1000.0;
        system->update(step);
        // The clock takes microseconds: 50 ms becomes 50000.
        clock.advance(int64_t(movieMs) * 1000);
        movies->updateAll();
    }

    // The frame number the texture's first pixel shows.
    uint32_t shownFrame(DXTextureHandler* handler, uint32_t x = 0, uint32_t y = 0)
    {
        // Zero means that there is no texture or that it could not be locked. It cannot be
        // mistaken for a picture, since the movies' frames count from one.
        auto* t = dynamic_cast<gfx::Texture*>(handler->texture());
        if (!t)
            return 0;
        gfx::LockedRect locked;
        if (gfx::failed(t->lockRect(0, locked, nullptr, 0)))
            return 0;
        // Rows are pitch bytes apart, which may be more than the width times the four bytes of a
        // pixel.
        const uint8_t* p = static_cast<const uint8_t*>(locked.bits) + y * uint32_t(locked.pitch) + x * 4;
        // The two lowest bytes hold the number, low byte first: 0x2C and 0x01 give 44 + 256 = 300.
        // It is read out before the unlock, after which the pointer is no longer valid.
        const uint32_t number = p[0] | uint32_t(p[1]) << 8;
        t->unlockRect(0);
        return number;
    }

    // Null once the manager has no movie for the texture, so tests call it again after anything
    // that may have ended one.
    MovieBinkData* movieOf(DXTextureHandler* handler) { return movies->find(*handler); }

    TempFolder folder;
    AppPaths paths;
    // Built from paths, so it has to be declared after it.
    FilePackageDBData database{paths};
    movie::ManualMovieClock clock;
    gfx::RecordingFactory factory;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<MovieDataManager> movies;
    TextureRegistry registry;
    std::vector<std::unique_ptr<TextureHandle>> handles;
};

TEST_F(MovieTextures, WithoutASoundTrackTheMoviePacesItselfAndStopsAfterItsLastFrame)
{
    package({bik("intro", "--frames 5 --rate 10")});
    DXTextureHandler* handler = texture("intro", false);
    MovieBinkData* movie = movieOf(handler);
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->soundTrack(), nullptr);
    // No video time passes, yet the first update already shows frame 1.
    frame(50, 0);
    ASSERT_NE(handler->texture(), nullptr) << ::testing::PrintToString(log.texts());
    EXPECT_EQ(shownFrame(handler), 1u);
    frame(50, 50); // not yet due
    EXPECT_EQ(shownFrame(handler), 1u);
    std::vector<uint32_t> shown;
    // At 10 frames a second each 100 ms brings one new frame. The fourth pass shows frame 5 and
    // also ends the playing, so the loop stops there; the bound of 6 keeps a movie that never ends
    // from hanging the test.
    for (int i = 0; i < 6 && movie->has(MovieBinkData::kPlaying); ++i) {
        frame(50, 100);
        shown.push_back(shownFrame(handler));
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{2, 3, 4, 5}));
    // The movie has given up its allocation, but the texture kept the last picture, as the 5 read
    // above shows.
    EXPECT_FALSE(movie->has(MovieBinkData::kPlaying));
    EXPECT_FALSE(movie->has(MovieBinkData::kAllocated));
    // A new play request starts it again from its first frame.
    EXPECT_EQ(movies->pushMovie(*handler, MovieDataManager::kPlay), movie);
    frame(50, 0);
    EXPECT_EQ(shownFrame(handler), 1u);
    frame(50, 100);
    EXPECT_EQ(shownFrame(handler), 2u);
}

TEST_F(MovieTextures, LoopingMovieGoesBackToFrameOne)
{
    package({bik("loop", "--frames 3 --rate 10")});
    DXTextureHandler* handler = texture("loop");
    MovieBinkData* movie = movieOf(handler);
    ASSERT_TRUE(movie->has(MovieBinkData::kLooping));
    frame(50, 0);
    std::vector<uint32_t> shown{shownFrame(handler)};
    // Six steps of one frame each go twice past the end of three frames. Frame 1 follows frame 3
    // directly, with no picture held or skipped at the seam.
    for (int i = 0; i < 6; ++i) {
        frame(50, 100);
        shown.push_back(shownFrame(handler));
    }
    EXPECT_EQ(shown, (std::vector<uint32_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(movie->has(MovieBinkData::kPlaying));
}

TEST_F(MovieTextures, VideoLaggingItsSoundTrackJumpsForwardNeverBack)
{
    package({bik("scene", "--frames 200 --rate 10"),
             {".ogg", "ambient", "scene", makeOgg("--seconds 20 --amplitude 0.3"), 0, true}});
    DXTextureHandler* handler = texture("scene");
    MovieBinkData* movie = movieOf(handler);
    frame(50, 0);
    ASSERT_NE(movie->soundTrack(), nullptr);
    Sound* track = movie->soundTrack();
    // The sound runs twice as fast as the video: the lag grows until it passes 5 frames.
    uint32_t jumpedTo = 0;
    // Each step gives the sound 0.1 s, one frame's worth, and the video half of that, so the lag
    // grows by half a frame a step. It takes more than ten steps to pass 5 frames, and 40 leaves
    // ample room.
    for (int i = 0; i < 40 && !jumpedTo; ++i) {
        const uint32_t before = shownFrame(handler);
        frame(100, 50);
        const uint32_t now = shownFrame(handler);
        // In normal play the number rises by one at most in a step, so a larger rise is the jump.
        if (now > before + 1)
            jumpedTo = now;
    }
    ASSERT_GT(jumpedTo, 0u) << "the video never caught up";
    // At 10 frames a second, 1.2 s of sound puts the expected frame at 12 - 1 = 11. The tolerance
    // covers the rounding to whole frames.
    const double expected = 10.0 * track->envelope().elapsed - 1.0;
    EXPECT_NEAR(double(jumpedTo), expected, 1.5);
    // Now the video runs ahead of its sound: it is never moved back.
    uint32_t last = shownFrame(handler);
    // The video now gains a whole frame a step and the sound a fifth of one, so the lead grows by
    // 0.8 a step, 16 over the loop.
    for (int i = 0; i < 20; ++i) {
        frame(20, 100);
        const uint32_t now = shownFrame(handler);
        EXPECT_EQ(now, last + 1);
        last = now;
    }
    // Proves that the lead went beyond 5 frames, the size of lag that caused the forward jump.
    // Without this the loop could pass just because the two never drifted far enough apart.
    EXPECT_GT(double(last), 10.0 * track->envelope().elapsed + 5.0);
}

TEST_F(MovieTextures, StopFadesTheTrackOutOverASecondThenDeletesIt)
{
    package({bik("talk", "--frames 100 --rate 10"),
             {".ogg", "ambient", "talk", makeOgg("--seconds 20 --amplitude 0.3"), 0, true}});
    DXTextureHandler* handler = texture("talk");
    MovieBinkData* movie = movieOf(handler);
    // 1.5 s of play, so that the track is well under way when it is stopped.
    for (int i = 0; i < 30; ++i)
        frame(50, 50);
    Sound* track = movie->soundTrack();
    ASSERT_NE(track, nullptr);
    EXPECT_TRUE(track->isPlaying());
    movie->stop();
    // The movie lets go of the track at once, while the system's list keeps it alive for the fade.
    // That is why the test holds its own pointer.
    EXPECT_EQ(movie->soundTrack(), nullptr);
    EXPECT_EQ(system->globalSounds(SOUND_CHANNEL_AMBIENT).size(), 1u);
    for (int i = 0; i < 16; ++i)
        frame(50, 50);
    EXPECT_TRUE(track->isPlaying()); // 0.8 s: still fading
    for (int i = 0; i < 8; ++i)
        frame(50, 50);
    // Sixteen and eight steps of 50 ms make 1.2 s, past the end of the fade. The track is gone
    // with its list entry, so the pointer must not be used from here on.
    EXPECT_TRUE(system->globalSounds(SOUND_CHANNEL_AMBIENT).empty());
}

// A script's soundManager:gDelete may take the track away from a playing movie.
TEST_F(MovieTextures, AMovieWhoseTrackWasDeletedRunsOnItsOwnClock)
{
    package({bik("talk", "--frames 100 --rate 10"),
             {".ogg", "ambient", "talk", makeOgg("--seconds 20 --amplitude 0.3"), 0, true}});
    DXTextureHandler* handler = texture("talk");
    MovieBinkData* movie = movieOf(handler);
    frame(50, 0);
    Sound* track = movie->soundTrack();
    ASSERT_NE(track, nullptr);
    // The pointer is dead after this call; the movie must answer null and not hand out the deleted
    // sound.
    ASSERT_TRUE(system->deleteGlobalSound(track, SOUND_CHANNEL_AMBIENT));
    EXPECT_EQ(movie->soundTrack(), nullptr);
    uint32_t last = shownFrame(handler);
    for (int i = 0; i < 5; ++i) {
        frame(200, 100); // the sound clock would pull the video ahead
        // The video clock moves one frame a step while the sound's time moves two, so a rise of
        // exactly one shows that the movie follows its own clock.
        EXPECT_EQ(shownFrame(handler), ++last);
    }
    // Stopping without a track must not bring one back or leave one fading.
    movie->stop();
    EXPECT_TRUE(system->globalSounds(SOUND_CHANNEL_AMBIENT).empty());
}

TEST_F(MovieTextures, MissingMovieIsLoggedOnceAndLookedForAtEveryRequest)
{
    package({bik("intro", "--frames 2")});
    DXTextureHandler* handler = texture("x");
    EXPECT_EQ(movieOf(handler), nullptr);
    // texture() has already made the first request, so these are the second and third. All fail,
    // but the log holds a single line.
    EXPECT_FALSE(handler->allocate());
    EXPECT_FALSE(handler->allocate());
    EXPECT_EQ(countLogged("Fail while create movie source [x]: Resource file [x.bik] not found"), 1u);
    EXPECT_TRUE(movies->instances().empty());
}

TEST_F(MovieTextures, PackagedFileThatIsNoMovieIsReportedAsNotOpened)
{
    package({{".bik", "movie", "junk", std::vector<uint8_t>(64, 0x5A), 0, false}});
    DXTextureHandler* handler = texture("junk");
    frame(40, 40); // the first update plays, and so allocates
    EXPECT_EQ(handler->texture(), nullptr);
    // The allocation reports the opening alone, not a missing file or its data.
    size_t opens = 0, others = 0;
    // Each comparison adds 0 or 1. The first counts texts that start with the expected message;
    // the second counts texts that would blame another stage of the loading.
    for (const std::string& text : log.texts()) {
        opens += text.rfind("Can't open bink file [", 0) == 0;
        others += text.find("video RAM file") != std::string::npos || text.find("BinkOpen") != std::string::npos;
    }
    EXPECT_EQ(opens, 1u);
    EXPECT_EQ(others, 0u);
}

TEST_F(MovieTextures, AMovieTextureOpenedOncePlaysAtItsSizeUntilItsLastFrame)
{
    package({bik("clip", "--frames 3 --rate 10")});
    DXTextureHandler* handler = texture("clip");
    ASSERT_TRUE(movieOf(handler)->has(MovieBinkData::kLooping));
    // texture() asked for the movie looping. This asks for it to run once, which has to clear the
    // looping flag without adding a second instance.
    ASSERT_TRUE(handler->openMovie());
    MovieBinkData* movie = movieOf(handler);
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->has(MovieBinkData::kLooping));
    EXPECT_EQ(movies->instances().size(), 1u);
    // Opened at once: the surface has the frame size before any update.
    ASSERT_NE(handler->texture(), nullptr);
    EXPECT_GT(handler->width(), 0u);
    EXPECT_GT(handler->height(), 0u);
    EXPECT_TRUE(handler->isMoviePlaying());
    frame(50, 0);
    // Two steps are enough to get from frame 1 to frame 3; the bound only guards against a movie
    // that does not stop.
    for (int i = 0; i < 5 && handler->isMoviePlaying(); ++i)
        frame(50, 100);
    EXPECT_FALSE(handler->isMoviePlaying());
    // The last picture stays on the texture after the playing has ended.
    EXPECT_EQ(shownFrame(handler), 3u);
}

TEST_F(MovieTextures, AskingTwiceForAnOpenMovieGivesTheSameInstance)
{
    package({bik("intro", "--frames 2")});
    DXTextureHandler* handler = texture("intro");
    MovieBinkData* movie = movieOf(handler);
    ASSERT_NE(movie, nullptr);
    // The first request came from texture() by way of allocate(), so the two differ in kind and
    // still share one movie.
    EXPECT_EQ(movies->pushMovie(*handler, MovieDataManager::kPlay), movie);
    EXPECT_EQ(movies->instances().size(), 1u);
}

TEST_F(MovieTextures, StillImageShowsItsMovieOnceThenItsOwnImageAgain)
{
    package({bik("poster", "--frames 2 --rate 10"), {".jpg", "", "poster", makeJpeg("16 16 FF0000FF"), 0, false}});
    // Built by hand because texture() creates handlers of the movie kind, and this one must start
    // as a still image.
    DXTextureHandler* handler = registry.getOrCreate("poster", DXTextureHandler::kCompressedPacked, false);
    ASSERT_NE(handler, nullptr);
    handles.push_back(std::make_unique<TextureHandle>());
    handles.back()->init("poster", 0, 0, 0, 0);
    ASSERT_TRUE(DXTextureHandler::attach(0, handler, 0, *handles.back()));
    ASSERT_TRUE(handler->allocate());
    ASSERT_TRUE(handler->openMovie());
    MovieBinkData* movie = movieOf(handler);
    ASSERT_NE(movie, nullptr);
    EXPECT_FALSE(movie->has(MovieBinkData::kLooping));
    frame(50, 0);
    EXPECT_EQ(shownFrame(handler), 1u);
    // Fetches the texture anew on each call, because the handler replaces it when the movie ends.
    // Without a readable texture the answer is Unknown.
    auto format = [&] {
        gfx::SurfaceDesc desc;
        auto* t = dynamic_cast<gfx::Texture*>(handler->texture());
        return t && gfx::succeeded(t->getLevelDesc(0, desc)) ? desc.format : gfx::Format::Unknown;
    };
    EXPECT_EQ(format(), gfx::Format::X8R8G8B8);
    // Its last frame stops the movie, and the poster is made from its own image again.
    frame(50, 100);
    // The movie has two frames, so one step of 100 ms shows the last and ends it. The manager no
    // longer finds the movie, and the earlier pointer must not be used.
    EXPECT_EQ(movieOf(handler), nullptr);
    EXPECT_FALSE(handler->hasMovie());
    EXPECT_NE(format(), gfx::Format::X8R8G8B8);
    // A missing texture would also pass the check above, so Unknown is ruled out separately.
    EXPECT_NE(format(), gfx::Format::Unknown);
}

TEST_F(MovieTextures, SmallerSurfaceThanTheMovieIsFilledWithinItsOwnSize)
{
    package({bik("wide", "--width 64 --height 64 --frames 3")});
    // Not made through texture(), whose request would come before the test can set the small size.
    auto* handler = static_cast<DXMovieTextureHandler*>(registry.getOrCreate("wide", DXTextureHandler::kMovie, false));
    // The surface exists before the movie opens, at a quarter of its size.
    handler->setFrameInfo(16, 16, false);
    ASSERT_TRUE(handler->createMovieSurface());
    handles.push_back(std::make_unique<TextureHandle>());
    handles.back()->init("wide", 0, 0, 0, 0);
    ASSERT_TRUE(DXTextureHandler::attach(0, handler, 0, *handles.back()));
    ASSERT_TRUE(movies->pushMovie(*handler, MovieDataManager::kPlay) != nullptr);
    frame(50, 0);
    // Pixel (15, 15) is the last one of the 16 by 16 surface, so the number there shows that the
    // picture reaches the far corner.
    EXPECT_EQ(shownFrame(handler, 15, 15), 1u);
}

} // namespace

} // namespace qm::test
