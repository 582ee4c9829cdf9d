#pragma once

#include "core/config/IniCategory.h"

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;

// The configuration: categories of named text values, kept sorted by name. game.ini is
// read with lock set and locks every value it gives; setup.ini is read and written
// unlocked. Main thread only.
class IniFile {
public:
    // Set by the game options; the frame step writes setup.ini and clears it.
    bool savePending = false;
    // The frame step reads setup.ini again, unlocked, and clears it.
    bool reloadPending = false;

    // The category of that name, created empty when missing. The reference stays valid
    // for the life of the store.
    IniCategory& category(std::string_view name);
    size_t categoryCount() const { return categories_.size(); }
    const IniCategory& categoryAt(size_t i) const { return *categories_[i]; }

    // 1 once read (bad lines are logged and skipped), -1 when the file cannot be opened.
    int read(std::string_view path, bool lock);
    int parse(DataStream& stream, bool lock);
    // Bytes written, or a negative value when the file cannot be written whole; the old
    // file is then kept as it was.
    int32_t write(std::string_view path) const;
    // Bytes written, or a negative value when a write fails or is cut short.
    int32_t writeAll(DataStream& stream) const;

private:
    std::vector<std::unique_ptr<IniCategory>> categories_;
};

} // namespace qm
