#pragma once

#include "platform/os/NativePath.h"

#include <filesystem>
#include <string>

namespace qm::test {

// A fresh folder below the system's temporary folder, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qm-test-XXXXXX").string();
        native_ = ::mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder()
    {
        std::error_code ignored;
        if (!native_.empty())
            std::filesystem::remove_all(native_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& native() const { return native_; }
    // The folder as an engine path ("c:\tmp\qm-test-..."), with a relative part appended.
    std::string engine(const std::string& relative = {}) const
    {
        const std::string base = os::fromNativePath(native_);
        return relative.empty() ? base : base + "\\" + relative;
    }

private:
    std::string native_;
};

} // namespace qm::test
