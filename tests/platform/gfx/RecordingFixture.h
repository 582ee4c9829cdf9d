#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/gfx/recording/RecordingDevice.h"
#include "platform/gfx/recording/RecordingFactory.h"

namespace qm::gfx::test {

// A recording device on a shader-model-2 card: windowed 800x600 with a D24S8 depth buffer.
class RecordingFixture : public ::testing::Test {
public:
    static PresentParameters windowedParameters();
    // The same with a D16 depth buffer, which the fixed-function card offers.
    static PresentParameters fixedFunctionParameters();

protected:
    explicit RecordingFixture(AdapterDescription adapter = AdapterDescription::shaderModel2Card(),
                              PresentParameters parameters = windowedParameters());

    // Transcript lines from `from` on that contain `needle`.
    std::vector<std::string> linesWith(const std::string& needle, std::size_t from = 0) const;

    RecordingFactory factory;
    PresentParameters params;
    std::unique_ptr<Device> owned;
    RecordingDevice* device = nullptr;
};

} // namespace qm::gfx::test
