#include "platform/sound/memory/MemoryOutput.h"

#include <algorithm>

#include "platform/sound/mixer/Mixer.h"

namespace qm::sound {

namespace {

bool names(const std::string& line, const std::string& call)
{
    const std::string name = line.substr(0, line.find(' '));
    return name == call ||
           (name.size() > call.size() && name.ends_with(call) && name[name.size() - call.size() - 1] == '.');
}

} // namespace

MemoryOutput::MemoryOutput(std::uint32_t rate) : rate_(rate), caps_(softwareCaps())
{
}

MemoryOutput::~MemoryOutput()
{
    if (mixer_) {
        std::lock_guard lock(mixer_->mutex());
        mixer_->setHook(nullptr);
    }
}

Result MemoryOutput::open()
{
    return answer("open");
}

DeviceCaps MemoryOutput::caps() const
{
    std::lock_guard lock(mutex_);
    return caps_;
}

void MemoryOutput::start(std::shared_ptr<Mixer> mixer)
{
    mixer_ = std::move(mixer);
    std::lock_guard lock(mixer_->mutex());
    mixer_->setHook([this](const std::string& call) { return answer(call); });
}

void MemoryOutput::setCaps(const DeviceCaps& caps)
{
    std::lock_guard lock(mutex_);
    caps_ = caps;
}

void MemoryOutput::failNext(const std::string& call, Result result, std::uint32_t count)
{
    std::lock_guard lock(mutex_);
    failures_.push_back({call, result, count});
}

Result MemoryOutput::answer(const std::string& call)
{
    std::lock_guard lock(mutex_);
    // The older half goes at once, so that dropping stays rare.
    if (transcript_.size() >= kKeptLines)
        transcript_.erase(transcript_.begin(), transcript_.begin() + std::ptrdiff_t(kKeptLines / 2));
    transcript_.push_back(call);
    auto it = std::find_if(failures_.begin(), failures_.end(), [&](const Failure& f) { return names(call, f.call); });
    if (it == failures_.end()) {
        return Result::Ok;
    }
    const Result result = it->result;
    if (--it->count == 0) {
        failures_.erase(it);
    }
    transcript_.back() += std::string(" -> ") + resultName(result);
    return result;
}

void MemoryOutput::step(std::uint32_t frames)
{
    if (!mixer_ || frames == 0) {
        return;
    }
    std::vector<std::int16_t> mixed(static_cast<std::size_t>(frames) * 2);
    mixer_->mix(mixed.data(), frames);
    std::lock_guard lock(mutex_);
    samples_.insert(samples_.end(), mixed.begin(), mixed.end());
    frames_ += frames;
}

void MemoryOutput::stepMilliseconds(std::uint32_t ms)
{
    std::uint64_t scaled = carry_ + static_cast<std::uint64_t>(ms) * rate_;
    carry_ = scaled % 1000;
    step(static_cast<std::uint32_t>(scaled / 1000));
}

void MemoryOutput::advance(double seconds)
{
    if (!mixer_)
        return;
    const std::uint32_t frames = advanced_.take(seconds, rate_);
    if (frames == 0)
        return;
    std::vector<std::int16_t> mixed(static_cast<std::size_t>(frames) * 2);
    mixer_->mix(mixed.data(), frames);
    std::lock_guard lock(mutex_);
    frames_ += frames;
    if (capture_) {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(mixed.size() * 2);
        for (const std::int16_t sample : mixed) {
            bytes.push_back(static_cast<std::uint8_t>(sample & 0xFF));
            bytes.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
        }
        std::fwrite(bytes.data(), 1, bytes.size(), capture_.get());
        std::fflush(capture_.get());
    }
}

bool MemoryOutput::captureTo(const std::string& path)
{
    std::lock_guard lock(mutex_);
    capture_.reset(std::fopen(path.c_str(), "wb"));
    return capture_ != nullptr;
}

std::uint64_t MemoryOutput::framesMixed() const
{
    std::lock_guard lock(mutex_);
    return frames_;
}

std::vector<std::int16_t> MemoryOutput::samples() const
{
    std::lock_guard lock(mutex_);
    return samples_;
}

void MemoryOutput::clearSamples()
{
    std::lock_guard lock(mutex_);
    samples_.clear();
}

void MemoryOutput::loseBuffers()
{
    if (mixer_) {
        std::lock_guard lock(mixer_->mutex());
        mixer_->loseVoices();
    }
}

std::vector<std::string> MemoryOutput::transcript() const
{
    std::lock_guard lock(mutex_);
    return transcript_;
}

void MemoryOutput::clearTranscript()
{
    std::lock_guard lock(mutex_);
    transcript_.clear();
}

} // namespace qm::sound
