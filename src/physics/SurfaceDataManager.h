#pragma once

#include "physics/SurfaceRecord.h"
#include "resources/manager/DataManager.h"

#include <memory>
#include <string_view>
#include <vector>

namespace qm {

// The physics surfaces database: ".mat" records read from the packages by name on first
// request and kept, sorted by name, until cleared. "default" exists from construction.
class SurfaceDataManager final : public DataManager {
public:
    explicit SurfaceDataManager(FilePackageDBData& database);
    ~SurfaceDataManager() override;

    const char* sourceExtension() override { return ".txt"; }
    const char* dataExtension() override { return ".mat"; }
    int32_t sourceFolder() override;
    const char* description() override { return "Physics surfaces DB"; }
    int32_t integerAttribute() override { return 43; }
    int32_t loadResource(DataStream& stream, const char* name, int32_t flag) override;
    bool compile(const char* sourcePath, const char* destinationPath, const char* name, int32_t option,
                 int32_t reserved) override;
    bool initialize() override { return true; }
    // Deletes every record, "default" too.
    void release() override { clear(); }
    void clear();

    // The record of a name (null: "default"), read from the packages or made with the start
    // values when first asked for; null only for an empty name.
    SurfaceRecord* get(const char* name);
    size_t count() const { return records_.size(); }
    const SurfaceRecord& at(size_t i) const { return *records_[i]; }

private:
    SurfaceRecord* find(std::string_view name) const;
    SurfaceRecord* insert(std::unique_ptr<SurfaceRecord> record);
    std::unique_ptr<SurfaceRecord> load(std::string_view name);

    std::vector<std::unique_ptr<SurfaceRecord>> records_;
};

} // namespace qm
