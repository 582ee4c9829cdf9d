#pragma once

#include "render/texture/DXTextureHandler.h"

#include <string>

namespace qm {

// A texture read from a loose file; its registry key is the file's name without folder
// and extension.
class DXFileTextureHandler : public DXTextureHandler {
public:
    static constexpr size_t kPathSize = 1024;

    explicit DXFileTextureHandler(const char* path);

    void prepare() override;
    uint32_t kindId() const override { return kFile; }
    bool allocate() override;

    const std::string& path() const { return path_; }

private:
    bool readFile(std::string& bytes) const;

    std::string path_;
};

} // namespace qm
