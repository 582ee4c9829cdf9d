#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "resources/manager/DataManager.h"
#include "scene/LightSet.h"

namespace qm {

// The engine's light-set database: loads light sets from the packages on request and
// keeps them, sorted by name, for the whole run.
class LightSetLibrary final : public DataManager {
public:
    // details: the current video settings' details level (0 is the fixed pipeline).
    LightSetLibrary(FilePackageDBData& database, std::function<int32_t()> details);
    ~LightSetLibrary() override;

    const char* sourceExtension() override { return ".txt"; }
    const char* dataExtension() override { return ".ls"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Lightset DB"; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override;
    void release() override;

    // Null name: "default". The set of that name, loaded when first asked for; null
    // when it cannot be loaded (with a warning unless quiet).
    LightSet* request(const char* name, bool quiet = false);
    size_t count() const { return sets_.size(); }

private:
    std::unique_ptr<LightSet> load(std::string_view name, bool quiet);
    LightSet* insert(std::unique_ptr<LightSet> set);
    LightSet* find(std::string_view name) const;

    std::function<int32_t()> details_;
    std::vector<std::unique_ptr<LightSet>> sets_;
};

} // namespace qm
