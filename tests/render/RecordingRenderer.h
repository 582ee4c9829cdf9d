#pragma once

#include "core/config/IniFile.h"
#include "platform/gfx/recording/RecordingDevice.h"
#include "platform/gfx/recording/RecordingFactory.h"
#include "render/RenderDevice.h"

#include <memory>
#include <string>
#include <vector>

namespace qm::test {

// A render device over the recording backend, with the factory kept for its transcript and
// faults. Frames are not paced.
struct RecordingRenderer {
    explicit RecordingRenderer(std::vector<gfx::AdapterDescription> adapters = {gfx::AdapterDescription::shaderModel2Card()})
    {
        auto owned = std::make_unique<gfx::RecordingFactory>(std::move(adapters));
        factory = owned.get();
        device = std::make_unique<RenderDevice>(std::move(owned));
        device->setFramePacing(false);
    }

    // Connects, copies the row into the current one and creates the device.
    bool start(const VideoSettings& row)
    {
        if (!device->connect())
            return false;
        device->current() = row;
        return device->createDevice();
    }

    gfx::RecordingDevice& recording() { return static_cast<gfx::RecordingDevice&>(*device->device()); }
    void mark() { mark_ = factory->transcript().count(); }
    // Transcript lines since the mark whose call is one of the names (empty: all).
    std::vector<std::string> calls(const std::vector<std::string>& names = {}) const
    {
        std::vector<std::string> out;
        for (const std::string& line : factory->transcript().since(mark_)) {
            const std::string call = line.substr(0, line.find('('));
            bool wanted = names.empty();
            for (const std::string& n : names)
                wanted = wanted || call == n;
            if (wanted)
                out.push_back(line);
        }
        return out;
    }

    gfx::RecordingFactory* factory = nullptr;
    std::unique_ptr<RenderDevice> device;
    size_t mark_ = 0;
};

} // namespace qm::test
