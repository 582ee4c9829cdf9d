/*
 * Checks where the manager sends mouse motion in the different camera modes, and how its save part
 * is written, read and refused. The motion tests set the hooks' flags, switch the mode, send a
 * motion and run one frame, then look at the cursor, the cameras or the recorded controller calls.
 * The save tests build the expected bytes by hand and compare them with write(), or damage a good
 * part and expect read() to return a negative value and leave the present state alone.
 */
#include "InputTestFixture.h"

#include "camera/CameraEye.h"
#include "camera/FreeCamera.h"
#include "core/stream/MemoryStream.h"
#include "platform/input/ScanCodes.h"
#include "support/Bytes.h"

#include <cstring>
#include <limits>

namespace qm::test {
namespace {

// Copies the stream's whole content from its first byte, whatever its current position, so the
// result stays valid after the stream is gone.
std::vector<uint8_t> bytesOf(MemoryStream& stream)
{
    const auto* data = static_cast<const uint8_t*>(stream.data());
    return std::vector<uint8_t>(data, data + stream.size());
}

class InputManagerTest : public InputTest {
protected:
    void SetUp() override
    {
        InputTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, so no test runs on
        // devices that did not open.
        ASSERT_TRUE(start());
        frame(); // the devices are acquired on their first read
    }

    // Motion is applied in the frame that reads it, unlike button transitions, so callers can
    // check the result right after this returns.
    void move(int32_t dx, int32_t dy)
    {
        system->mouseMove(dx, dy);
        frame();
    }
};

TEST_F(InputManagerTest, TheCursorStartsInsideTheVirtualScreen)
{
    const InputVirtualPointer& c = devices->cursor;
    EXPECT_EQ(std::vector<float>({c.x, c.y, c.minX, c.minY, c.maxX, c.maxY}),
              std::vector<float>({100, 100, 0, 0, 1024, 768}));
}

TEST_F(InputManagerTest, GameModeTurnsTheEyeAndTheControllerLeavingTheCursor)
{
    // Both flags are needed before motion arrives: the hooks hand out the controller just when
    // there is a scene and a main character.
    hooks->scene = true;
    hooks->character = true;
    setMode(1);
    const Quaternion before = manager.cameraEye().rotation.stages[0].rotation;
    move(10, 4);
    EXPECT_NE(manager.cameraEye().rotation.stages[0].rotation, before);
    // Look motion is scaled by 0.25 with y negated: 10 becomes 2.5 and 4 becomes -1. The reset is
    // noted ahead of the look.
    EXPECT_EQ(hooks->controller.calls, (std::vector<std::string>{"resetMovement", "look(2.5,-1,0)"}));
    EXPECT_FLOAT_EQ(devices->cursor.x, 100.0f);
    EXPECT_FLOAT_EQ(devices->look.dx, 0.0f);
}

TEST_F(InputManagerTest, InvertingYFlipsTheLookButNotTheCursor)
{
    devices->setup.invertY = 1;
    hooks->scene = true;
    hooks->character = true;
    setMode(1);
    move(0, 4);
    // The same 4 counts that give -1 without the inversion give 1 here.
    EXPECT_EQ(hooks->controller.calls.back(), "look(0,1,0)");
    setMode(3);
    move(0, 10);
    // The cursor ignores the setting: 100 + 10 * 0.8 = 108, still downwards.
    EXPECT_FLOAT_EQ(devices->cursor.y, 108.0f);
}

TEST_F(InputManagerTest, CursorModesMoveTheCursorOnly)
{
    setMode(3); // DialogCursor
    move(50, 20);
    // Cursor motion is scaled by 0.8: 100 + 50 * 0.8 = 140 and 100 + 20 * 0.8 = 116.
    EXPECT_FLOAT_EQ(devices->cursor.x, 140.0f);
    EXPECT_FLOAT_EQ(devices->cursor.y, 116.0f);
    EXPECT_FLOAT_EQ(devices->look.dx + devices->look.dy, 0.0f);
    setMode(5); // Movie
    move(50, 20);
    EXPECT_FLOAT_EQ(devices->cursor.x, 140.0f);
    EXPECT_FALSE(devices->look.active);
}

TEST_F(InputManagerTest, CrossedLimitsLeaveTheMaximum)
{
    setMode(3);
    devices->cursor.minX = 900;
    devices->cursor.maxX = 500;
    EXPECT_FLOAT_EQ(devices->cursor.x, 100.0f); // until the next clamp
    // This motion triggers the clamp. The position, near 101, lies below the minimum of 900 and
    // still ends at 500, so the upper limit has the last word when the two are crossed.
    move(1, 0);
    EXPECT_FLOAT_EQ(devices->cursor.x, 500.0f);
}

TEST_F(InputManagerTest, WithoutASceneTheLookAsksForNoController)
{
    setMode(1);
    for (int i = 0; i < 5; ++i)
        move(3, 3);
    // The hooks count each request for the controller, including those answered with null, so 0
    // means the manager checked for a scene before asking.
    EXPECT_EQ(hooks->lookups, 0);
}

TEST_F(InputManagerTest, TheFreeCameraTakesTheLookInObserverMode)
{
    setMode(0);
    move(8, 4);
    system->mouseWheel(120);
    frame();
    // Yaw is 8 * 0.25 and pitch 4 * -0.25. Both are still set after the wheel's own frame, which
    // brought no motion.
    EXPECT_FLOAT_EQ(manager.freeCamera().yawInput, 2.0f);
    EXPECT_FLOAT_EQ(manager.freeCamera().pitchInput, -1.0f);
    EXPECT_FLOAT_EQ(manager.freeCamera().wheelInput, 8.0f * 30.0f * 0.1f);
}

// The virtual devices' part after the two cameras (196 + 208 bytes): cursor, look, buttons.
TEST_F(InputManagerTest, TheSavePartIsGolden)
{
    setMode(3);
    devices->button.handler(slot::Action) = "act";
    MemoryStream stream;
    // The 308 bytes are 25 for the cursor, 13 for the look, 7 for the buttons, 65 name lengths of
    // 4 bytes and the 3 letters of "act".
    ASSERT_EQ(manager.write(stream), 196 + 208 + 308);
    std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0xC8, 0x42, 0x00, 0x00, 0x00, 0x00, // active, x, y, minX
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x44, 0x00, 0x00, 0x40, 0x44,       // minY, maxX, maxY
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // look
        0x00, 0x00, 0x00, 0x9A, 0x00, 0x00, 0x00,                                     // buttons
        0x00, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 'a',  'c',  't'};             // onCatch, onAction
    // Two of the 65 names are spelled out above; the other 63 are empty, each a length of zero in
    // four bytes.
    expected.resize(expected.size() + 63 * 4, 0x00);
    const std::vector<uint8_t> all = bytesOf(stream);
    EXPECT_EQ(std::vector<uint8_t>(all.begin() + 404, all.end()), expected);
    // The eye's height blend closes its part; the smoother's position closes its.
    float blend = 0;
    // The blend is the last float of the eye's 196 bytes, hence offset 192.
    std::memcpy(&blend, all.data() + 192, 4);
    EXPECT_FLOAT_EQ(blend, 0.2f);
}

// A rotation smoother's stream form: start time, matrix, quaternion, stages of time constant,
// rotation, four bytes of padding and time.
Bytes& quadSmooth(Bytes& b, double start, std::initializer_list<float> timeConstants, double stageTime)
{
    // This head takes 8 + 36 + 16 + 4 = 64 bytes and each stage 32. Three stages make 160 bytes
    // and four make 192, which the callers' extra floats bring to 196 and 208.
    b.f64(start).floats({1, 0, 0, 0, 1, 0, 0, 0, 1}).floats({0, 0.6f, 0, 0.8f}).u32(uint32_t(timeConstants.size()));
    float turn = 0.0f;
    for (float tc : timeConstants) {
        // A different turn for each stage makes swapped stages show up in a comparison. These
        // rotations are not of unit length, so normalizing them on reading would show up too.
        turn += 0.1f;
        b.f32(tc).floats({0, turn, 0, 1}).zeros(4).f64(stageTime);
    }
    return b;
}

// The whole part from its tables: the eye (3 stages, offset, pull-back, height blend), the pose
// smoother (4 stages, distance, position), cursor, look, buttons and the 65 handler names.
Bytes inputPart(double start, double stageTime, uint8_t runFlag)
{
    Bytes b;
    quadSmooth(b, start, {0.2f, 0.3f, 0.4f}, stageTime).floats({0.5f, 1, 0}).f32(2).floats({1.5f, 1, 1.5f, 0, 0.2f});
    quadSmooth(b, start, {0.1f, 0.2f, 0.3f, 0.4f}, stageTime).f32(3).floats({4, 5, 6});
    b.u8(1).floats({512, 300, 10, 20, 1000, 700});
    b.u8(0).floats({0, 0, 0});
    b.u8(0).u8(0).u8(runFlag).u32(7);
    b.u32(4).text("quit");
    for (int slot = 1; slot < 65; ++slot)
        b.u32(0);
    return b;
}

// What a read re-derives: the smoothers' clocks start again (start and stage times -1) and
// the button states are reset, the run flag with them.
TEST_F(InputManagerTest, TheWholeSavePartReadsAndWritesBackFromItsTable)
{
    const Bytes saved = inputPart(12.5, 12.25, 1);
    ASSERT_EQ(saved.size(), 196u + 208u + 25u + 13u + 7u + 4u + 4u + 64u * 4u);
    MemoryStream in = saved.stream();
    ASSERT_EQ(manager.read(in), int32_t(saved.size()));
    EXPECT_EQ(devices->button.handler(slot::Catch), "quit");
    EXPECT_FLOAT_EQ(manager.cameraEye().height, 1.5f);
    MemoryStream out;
    ASSERT_EQ(manager.write(out), int32_t(saved.size()));
    // Apart from the clocks and the run flag, everything must come back bit for bit, the value 7
    // after the flags included.
    EXPECT_EQ(bytesOf(out), inputPart(-1.0, -1.0, 0).data);
}

TEST_F(InputManagerTest, ASaveTakenWhileAKeyIsHeldRestoresWithEveryButtonUp)
{
    system->keyDown(input::scan::W);
    // The first frame reads the key and the second handles it; after one frame the button would
    // still be up.
    frames(2);
    ASSERT_TRUE(devices->button.value(btn::MoveFw).down);
    devices->button.handler(slot::QuitGame) = "quit";
    MemoryStream stream;
    const int32_t written = manager.write(stream);
    // Emptied so that the name found after the read can have come from the stream alone.
    devices->button.handler(slot::QuitGame).clear();
    stream.setPosition(0);
    ASSERT_EQ(manager.read(stream), written);
    EXPECT_FALSE(devices->button.value(btn::MoveFw).down);
    EXPECT_EQ(devices->button.handler(slot::QuitGame), "quit");
}

TEST_F(InputManagerTest, MalformedSavePartsAreRefusedWhole)
{
    devices->button.handler(slot::F1) = "onF1";
    MemoryStream stream;
    const int32_t written = manager.write(stream);
    const std::vector<uint8_t> all = bytesOf(stream);
    // A step of 7 has no factor in common with 4, so the cuts fall at every alignment within the
    // four-byte fields. The full length is never reached.
    for (int32_t cut = 0; cut < written; cut += 7) {
        MemoryStream shortStream(all.data(), cut);
        EXPECT_LT(manager.read(shortStream), 0) << cut;
    }
    // A name length of 2048 is malformed, 2047 the longest read.
    for (uint32_t length : {2047u, 2048u}) {
        // Keeps the cameras and the 45 fixed bytes of cursor, look and buttons, then replaces the
        // names. The length goes in low byte first: 2047 is FF 07, 2048 is 00 08.
        std::vector<uint8_t> bytes(all.begin(), all.begin() + 404 + 45);
        bytes.insert(bytes.end(), {uint8_t(length), uint8_t(length >> 8), 0, 0});
        bytes.resize(bytes.size() + length, 'x');
        bytes.resize(bytes.size() + 64 * 4, 0);
        MemoryStream named(bytes.data(), int32_t(bytes.size()));
        EXPECT_EQ(manager.read(named) > 0, length == 2047) << length;
    }
    // The refused part came second, so the name still being there shows that the refusal did not
    // touch what the accepted read had stored.
    EXPECT_EQ(devices->button.handler(slot::Catch).size(), 2047u);
}

// A cursor position or limit that is not a finite number is refused with the whole part.
TEST_F(InputManagerTest, ACursorThatIsNotFiniteIsRefusedWhole)
{
    const Bytes saved = inputPart(12.5, 12.25, 1);
    const float x = devices->cursor.x;
    for (size_t field = 0; field < 6; ++field) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
            std::vector<uint8_t> bytes = saved.data;
            // Skips the cameras and the cursor's active byte: field 0 is x at offset 405, field 5
            // is maxY at 425.
            std::memcpy(bytes.data() + 404 + 1 + 4 * field, &bad, 4);
            MemoryStream in(bytes.data(), int32_t(bytes.size()));
            EXPECT_LT(manager.read(in), 0) << field << " " << bad;
            // The part holds 512 for x and "quit" for this handler; neither may arrive, even when
            // the bad value is a later field.
            EXPECT_FLOAT_EQ(devices->cursor.x, x);
            EXPECT_TRUE(devices->button.handler(slot::Catch).empty());
        }
    }
}

TEST_F(InputManagerTest, NamesTooLongToReadAreNotWritten)
{
    // One character more than a read accepts. Refusing at writing keeps a save from being made
    // that could not be loaded again.
    devices->button.handler(slot::Pause) = std::string(2048, 'p');
    MemoryStream stream;
    EXPECT_LT(manager.write(stream), 0);
}

} // namespace
} // namespace qm::test
