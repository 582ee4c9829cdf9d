#pragma once

#include "platform/os/NativePath.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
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
        std::filesystem::remove_all(native_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // A native path below the folder (UTF-8, "/").
    std::string native(const std::string& relative = {}) const
    {
        return relative.empty() ? native_ : native_ + "/" + relative;
    }
    // The folder as an engine path ("c:\tmp\qm-test-..."), with a Windows-1251
    // relative part appended.
    std::string engine(const std::string& relative = {}) const
    {
        const std::string base = os::fromNativePath(native_);
        return relative.empty() ? base : base + "\\" + relative;
    }
    void makeFile(const std::string& relative, const std::string& text = "x") const
    {
        std::ofstream(native(relative), std::ios::binary) << text;
    }

private:
    std::string native_;
};

} // namespace qm::test
