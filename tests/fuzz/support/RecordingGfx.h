#pragma once

#include "platform/gfx/recording/RecordingFactory.h"
#include "platform/gfx/texture/FormatSupport.h"

#include <memory>

namespace qm::fuzz {

// One recording device on a shader-model-2 card for the whole run; its transcript is
// emptied at every input so that it does not grow.
class RecordingGfx {
public:
    static RecordingGfx& get();

    gfx::Device& device() { return *device_; }
    gfx::FormatSupport formats() { return {&factory_, 0, gfx::DeviceType::Hal, gfx::Format::X8R8G8B8}; }
    void clearTranscript() { factory_.transcript().clear(); }

private:
    RecordingGfx();

    gfx::RecordingFactory factory_;
    std::unique_ptr<gfx::Device> device_;
};

} // namespace qm::fuzz
