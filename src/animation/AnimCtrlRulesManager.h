/*
 * Plugs the rules map type into the shared resource and data managers, mostly by answering their
 * hooks with fixed values. The map's own format is handled by AnimCtrlRulesData, so the stream
 * hooks here do no reading or writing.
 */
#pragma once

#include "animation/AnimCtrlRulesData.h"
#include "resources/manager/DataManager.h"
#include "resources/manager/KzResourceManager.h"

namespace qm {

// The animation rules maps (".adb"), loaded by name on first use. Their source form
// cannot be compiled by the game.
class AnimCtrlRulesManager final : public KzResourceManager<AnimCtrlRulesData, 17, 17>, public DataManager {
public:
    AnimCtrlRulesManager(FilePackageDBData& database, ResourceContext& context);

    const char* sourceExtension() override { return ".xls"; }
    const char* dataExtension() override { return ".adb"; }
    int32_t sourceFolder() override { return kSourceFolderBase; }
    const char* description() override { return "Game animation rules DB"; }
    // Always refuses, without touching the stream.
    int32_t loadResource(DataStream&, const char*, int32_t) override { return -1; }
    // This and the write hook below report 0 and leave the stream where it was.
    int32_t readSingleFile(DataStream&, const char*, int32_t) override { return 0; }
    int32_t writeSingleFile(DataStream&, const char*) override { return 0; }
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    void release() override { releaseAll(); }
};

} // namespace qm
