/*
 * Copies, stores and names the timed commands of a dialog phrase. A command owns its payload;
 * copying, reading and destruction go through releaseData, so that the payload's own release runs
 * before it is deleted. The typed accessors compare the payload's kind before they cast it.
 * Writing puts out the fixed fields and then the payload's block, and reading takes them in the
 * same order.
 */
#include "game/DialogCommand.h"

#include "core/stream/RecordNames.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/KzDialogCommandDataAnimation.h"
#include "game/KzDialogCommandDataCamera.h"

#include <array>

namespace qm {

namespace {

// Indexed by command type, so the order must follow the Type enum: entry 3 is "anim" because
// DC_ANIM is 3.
constexpr std::array<const char*, DialogCommand::DC_TYPE_COUNT> kNames = {"-- invalid command --", "camera",
    "voice", "anim", "face", "teleport", "hide", "show", "script", "look", "sound", "play", "stop", "reset"};

} // namespace

const char* dialogCommandName(uint32_t type)
{
    if (type < kNames.size())
        return kNames[type];
    return type == DialogCommand::DC_DONE ? "done" : "unknown";
}

uint32_t dialogCommandType(std::string_view name)
{
    for (uint32_t type = 1; type < kNames.size(); ++type) {
        if (name == kNames[type])
            return type;
    }
    return DialogCommand::DC_INVALID;
}

DialogCommand::DialogCommand(const DialogCommand& other)
{
    *this = other;
}

DialogCommand& DialogCommand::operator=(const DialogCommand& other)
{
    // Without this test the release below would destroy the payload that is about to be copied.
    if (&other == this)
        return *this;
    releaseData();
    type = other.type;
    delay = other.delay;
    object = other.object;
    if (other.data) {
        data = KzDialogCommandData::create(other.data->kind());
        // When the payload copy fails, the command keeps its type, delay and object but has no
        // payload.
        if (data && !data->copyFrom(*other.data))
            releaseData();
    }
    return *this;
}

DialogCommand::~DialogCommand()
{
    releaseData();
}

void DialogCommand::releaseData()
{
    if (data)
        data->release();
    data.reset();
}

const CameraCommandList* DialogCommand::cameraList() const
{
    if (!data || data->kind() != DIALOG_DATA_CAMERA)
        return nullptr;
    return &static_cast<const KzDialogCommandDataCamera&>(*data).list();
}

const AnimationSequence* DialogCommand::sequence() const
{
    if (!data || data->kind() != DIALOG_DATA_ANIMATION)
        return nullptr;
    return &static_cast<const KzDialogCommandDataAnimation&>(*data).sequence();
}

const char* DialogCommand::text() const
{
    if (!data || data->kind() != DIALOG_DATA_STRING)
        return nullptr;
    return data->text();
}

void DialogCommand::write(StreamWriter& out) const
{
    // Tested before the first byte goes out, so a refused name leaves no half-written command in
    // the stream.
    if (object.size() > kNameMax || object.find('\0') != std::string::npos) {
        out.fail();
        return;
    }
    out.f32(delay);
    writeName16(out, object);
    out.u32(type);
    if (!out.ok())
        return;
    const int32_t block = KzDialogCommandData::writeBlock(out.stream(), data.get());
    if (block < 0)
        out.fail(block);
}

void DialogCommand::read(StreamReader& in)
{
    releaseData();
    delay = in.f32();
    object = readName16(in);
    type = in.u32();
    if (in.failed())
        return;
    if (KzDialogCommandData::readBlock(in.stream(), data) < 0)
        in.fail();
}

} // namespace qm
