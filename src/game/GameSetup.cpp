#include "game/GameSetup.h"

#include "core/config/IniFile.h"
#include "render/RenderDevice.h"

namespace qm {

void GameSetup::init(IniFile& config, std::string_view setupIniPath)
{
    setDefaults(config);
    // The reload the options ask for is performed at once.
    config.reloadPending = false;
    config.read(setupIniPath, false);
    readOptions(config);
    savedVideo = video;
    applyToDevices();
    config.savePending = false;
}

void GameSetup::setDefaults(IniFile& config)
{
    video = VideoSettings{};
    if (renderDevice_)
        video.setDeviceDefaults(*renderDevice_, config);
}

void GameSetup::readOptions(IniFile& config)
{
    video.load(config, "video");
}

void GameSetup::writeOptions(IniFile& config) const
{
    video.save(config, "video");
}

void GameSetup::applyToDevices()
{
    if (renderDevice_)
        renderDevice_->current() = video;
}

} // namespace qm
