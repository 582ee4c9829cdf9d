/*
 * Checks the save record of a character byte for byte, then loads it back and damages it.
 * prepared() brings a character into a known state through its public calls, and expected() spells
 * out by hand the bytes that state must give. The writing test compares the two, while the reading
 * tests start from expected() alone, so a change to the record's layout has to be made there as
 * well.
 */
#include "CharacterFixture.h"
#include "control/CharacterAnimator.h"
#include "control/MovementEncoder.h"
#include "core/stream/MemoryStream.h"
#include "support/Bytes.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

using test::Bytes;

// The record a fresh animation state writes (no rules maps in these tests).
Bytes& animationState(Bytes& b, int32_t stance, uint32_t flags)
{
    b.u32(1).i32(stance).i32(0).i32(0).i32(0).i32(1).u32(flags);
    for (int i = 0; i < 5; ++i)
        b.i32(-2);
    return b.zeros(40).u16(0);
}

class CharacterSaveTest : public test::CharacterFixture {
protected:
    // Always-run, crouch and item on, a root motion pending, a waypoint command, slot 7
    // at 3.0 and a handler for "onactiondone".
    Character& prepared(Model& model)
    {
        Character& c = character(model);
        c.flipRun();
        c.setCrouch(true);
        c.setItem(true);
        const float rotation[4] = {0.0f, 0.5f, 0.0f, 0.0f};
        c.move({0.0f, 0.0f, 0.25f}, rotation);
        EXPECT_TRUE(c.go2waypoint("wp1"));
        c.setCharacterSpeed(7, 3.0f);
        c.setEvent("onactiondone", "acted");
        return c;
    }
    static Bytes expected()
    {
        Bytes b;
        b.u32(0x100006).u32(0).floats({0, 0, 0, 1}).f32(-1.0f);
        // The encoder's motion starts here: the pending byte, then the displacement and rotation
        // as move() left them.
        b.u8(1).floats({0, 0, 0.25f}).floats({0, 0.5f, 0, 0}).zeros(20).u8(0);
        b.u32(2).u32(0x400).u32(1).u16(3).text("wp1").i32(0).u8(1).f64(0.0).u32(0).floats({0, 0, 0});
        animationState(b, 2, 0);
        // Eight speed slots, with defaults in 0 to 6 and the 3.0 from prepared() in slot 7, then
        // three handler names, each a 16-bit length followed by its text.
        b.floats({2.5f, 0.4f, 2.5f, 0.4f, 5.0f, 0.8f, 5.0f, 3.0f});
        b.u16(0).u16(0).u16(5).text("acted");
        return b;
    }
};

TEST_F(CharacterSaveTest, WritesItsFieldsInTheirOrder)
{
    Character& c = prepared(box());
    MemoryStream stream;
    const int32_t written = c.write(stream);
    const Bytes golden = expected();
    EXPECT_EQ(written, int32_t(golden.size()));
    EXPECT_EQ(test::streamBytes(stream), golden.data);
}

// Held keys and the run key go; always-run, crouch and item stay; the command comes back.
TEST_F(CharacterSaveTest, ReadRestoresTheStateWithTheKeysReleased)
{
    Bytes golden = expected();
    // Byte 0 belongs to the key flags. Setting these two imitates a game saved while the keys were
    // down.
    golden.data[0] |= MoverController::RUN_KEY | MoverController::FORWARD_KEY;
    Character& c = character(box());
    MemoryStream stream = golden.stream();
    ASSERT_EQ(c.read(stream), int32_t(golden.size()));
    EXPECT_EQ(c.keys(), MoverController::ALWAYS_RUN | MoverController::CROUCH | MoverController::ITEM);
    EXPECT_TRUE(c.isRun());
    EXPECT_EQ(c.animator().state(), CharacterAnimator::BEGIN);
    ASSERT_NE(c.animator().target(), nullptr);
    EXPECT_STREQ(c.animator().target()->getName(), "wp1");
    EXPECT_TRUE(c.isMoving());
    EXPECT_EQ(c.speed(7), 3.0f);
    EXPECT_EQ(c.events().handler(ControllerEvents::ACTION_DONE), "acted");
    EXPECT_TRUE(c.encoder().pending);
    EXPECT_EQ(c.encoder().displacement.z, 0.25f);
    EXPECT_EQ(c.getState("stance"), "stand_item");
}

TEST_F(CharacterSaveTest, ShortOrOverlongRecordsFail)
{
    const Bytes golden = expected();
    // At 10 the record ends inside the first group of floats, at 60 inside the zeros after the
    // rotation, and at size - 1 it lacks just the last letter of the handler name.
    for (size_t cut : {size_t(10), size_t(60), golden.size() - 1}) {
        Bytes part;
        part.data.assign(golden.data.begin(), golden.data.begin() + long(cut));
        MemoryStream stream = part.stream();
        EXPECT_LT(character(box()).read(stream), 0) << cut;
    }
    Bytes longName = golden;
    // Seven bytes come off, the length (2) and "acted" (5), so the 128-letter name takes the place
    // of the last handler.
    longName.data.resize(golden.size() - 7);
    longName.u16(128).text(std::string(128, 'h'));
    MemoryStream stream = longName.stream();
    EXPECT_LT(character(box()).read(stream), 0) << "a handler name above 127";
}

} // namespace
} // namespace qm
