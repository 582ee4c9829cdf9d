/*
 * Plays one morph track for a model, together with a voice sound that the model's world starts and
 * stops. The calls go push, play, sample on each update, stop, pop; PUSHED and PLAYING in flags_
 * record the progress and guard against calls out of order. The start time doubles as an offset
 * while it is not positive, which lets a fresh start and a restored save share the same path in
 * sample().
 */
#include "model/MorphInstance.h"

#include "core/log/Log.h"
#include "core/math/MathStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"
#include "model/MorphDataManager.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr double kDurationTolerance = 0.1;
constexpr double kLatestOffset = -0.0001;
constexpr uint8_t kMaxName = 127;

} // namespace

// Returns null only for a record that is unavailable and has no header; with its header loaded, an
// unavailable record is still accepted.
std::unique_ptr<MorphInstance> MorphInstance::create(Record& record, Model& model)
{
    if (record.entry().has(ResourceEntryBase::UNAVAILABLE) && !record.entry().has(ResourceEntryBase::HEADER_LOADED)) {
        record.entry().error("resource is invalid");
        return nullptr;
    }
    return std::make_unique<MorphInstance>(record, model);
}

// Gives back the reference, so that the record does not keep a user that no longer exists. It does
// not stop the voice; that takes a stop() beforehand.
MorphInstance::~MorphInstance()
{
    if (flags_ & PUSHED)
        pop();
}

const char* MorphInstance::resourceUserName() const
{
    return model_.displayName();
}

// Starting, polling and stopping the voice all find it by this name, so they must build the same
// string: a model shown as "guard" gives "guard.morph".
std::string MorphInstance::voiceName() const
{
    return std::string(model_.displayName()) + ".morph";
}

bool MorphInstance::push()
{
    if (flags_ & PUSHED)
        return Log::error("Can't push morph [%s] twice", model_.displayName());
    if (!record_.pushReference(*this))
        return false;
    // Set only after the reference is taken, so that the destructor pops exactly what was pushed.
    flags_ |= PUSHED;
    return true;
}

bool MorphInstance::pop()
{
    if (!record_.popReference(*this))
        return false;
    flags_ &= ~PUSHED;
    return true;
}

// Loads the header on first need. True means that entry().data() can be dereferenced, which
// duration() and sample() rely on.
bool MorphInstance::loadData()
{
    ResourceEntry<KzMorphAnimationDataInstance>& entry = record_.entry();
    if (!entry.has(ResourceEntryBase::HEADER_LOADED) && !entry.loadHeader(nullptr))
        return false;
    return entry.data() != nullptr;
}

double MorphInstance::duration()
{
    return loadData() ? record_.entry().data()->duration() : 0.0;
}

bool MorphInstance::play()
{
    if (!(flags_ & PUSHED))
        return Log::error("Can't play morph [%s]: push first", model_.displayName());
    if (flags_ & PLAYING)
        return Log::error("Morph [%s] already played", record_.name());
    double voiceLength = 0.0;
    const bool voiced = model_.host().world().startVoice(model_, voiceName().c_str(), record_.name(), voiceLength);
    // A missing voice is logged but does not stop the morph: it plays silently and skips the
    // comparison of lengths.
    if (!voiced)
        Log::error("Can't find resource for morph voice sound with name [%s]", record_.name());
    if (voiced) {
        if (!loadData())
            return false;
        const double length = duration();
        // Only a warning: lengths of 2.0 and 2.05 seconds pass, 2.0 and 2.2 are reported, and both
        // play.
        if (std::fabs(length - voiceLength) > kDurationTolerance)
            Log::warning("The [%s] Lip file (%3.1f sec) and Voice file (%3.1f sec) has DIFFERENT durations",
                         record_.name(), length, voiceLength);
    }
    flags_ |= PLAYING;
    // Zero tells the next sample() to take its own time as the start.
    startTime_ = 0.0;
    return true;
}

bool MorphInstance::stop()
{
    if (!(flags_ & PUSHED))
        return Log::error("Can't stop morph [%s]: push and play first", model_.displayName());
    if (!(flags_ & PLAYING))
        return Log::error("Can't stop morph [%s]: not played", model_.displayName());
    // A voice that is already gone is only logged; PLAYING is cleared regardless.
    if (!model_.host().world().stopVoice(model_, voiceName().c_str()))
        Log::error("Can't find morph [%s] voice sound", voiceName().c_str());
    flags_ &= ~PLAYING;
    return true;
}

bool MorphInstance::sample(double now, MorphFrame& out)
{
    // Turns an offset into an absolute start. A morph restored with -3 and first sampled at 100
    // starts at 97, so it continues 3 seconds in.
    if (startTime_ <= 0.0)
        startTime_ = now + startTime_;
    if (!loadData())
        return false;
    const KzMorphAnimationDataInstance& data = *record_.entry().data();
    const double t = std::clamp((now - startTime_) * data.inverseDuration, 0.0, 1.0);
    // Past the end of the track the face gets a default frame, but PLAYING stays set until the
    // voice has finished as well.
    if (t >= 1.0) {
        if ((flags_ & PLAYING) && !model_.host().world().voicePlaying(model_, voiceName().c_str()))
            stop();
        out = MorphFrame{};
        return true;
    }
    const int32_t n = int32_t(data.frames.size());
    // Blends two neighbouring frames. With 10 frames, t = 0.55 gives i = 5, j = 6, w = 0.5; t =
    // 0.95 is held at i = 9 and j = 9, so the last frame blends with itself.
    const double f = std::min(t * n, double(n - 1));
    const int32_t i = int32_t(f);
    const int32_t j = std::min(i + 1, n - 1);
    const float w = float(t * n - i);
    out = sampleFrames(data.frames[size_t(i)], data.frames[size_t(j)], w);
    return true;
}

int32_t MorphInstance::write(DataStream& stream, const MorphInstance* morph, double now)
{
    StreamWriter out(stream);
    if (!morph) {
        out.u32(kNoMorph);
        return out.result();
    }
    // Cut to 127 characters so that the length fits the single byte written before the name.
    const std::string name = std::string(morph->record_.name()).substr(0, kMaxName);
    out.u32(kMorphFollows).u8(uint8_t(name.size())).bytes(name.data(), int32_t(name.size()));
    out.u32(morph->flags_);
    // The cap keeps the saved offset below zero: a morph whose start equals now is stored as
    // -0.0001 instead of 0.
    writeF64(out, std::min(morph->startTime_ - now, kLatestOffset));
    return out.result();
}

// Returns the bytes consumed, or -1. On failure, and when the save holds no morph, out is left
// null.
int32_t MorphInstance::read(DataStream& stream, MorphDataManager& morphs, Model& model,
                            std::unique_ptr<MorphInstance>& out)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    out.reset();
    const uint32_t tag = in.u32();
    if (in.failed())
        return -1;
    if (tag == kNoMorph)
        return stream.tell() - start;
    if (tag != kMorphFollows)
        return Log::error("Morph save is invalid"), -1;
    const uint8_t length = in.u8();
    std::string name(length, '\0');
    if (length)
        in.bytes(name.data(), length);
    const uint32_t flags = in.u32();
    const double offset = readF64(in);
    // The offset is the time already played: never positive, never a number that is none.
    if (in.failed() || !(offset <= 0.0) || !std::isfinite(offset))
        return -1;
    auto morph = std::make_unique<MorphInstance>(morphs.findOrCreate(name), model);
    // The new object holds no reference yet, so a saved PUSHED would block push() and make the
    // destructor pop one never taken. PLAYING is kept.
    morph->flags_ = flags & ~PUSHED;
    morph->startTime_ = offset;
    out = std::move(morph);
    return stream.tell() - start;
}

} // namespace qm
