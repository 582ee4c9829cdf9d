#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qm::os {

// Registry reads over a small settings file: $XDG_CONFIG_HOME/quenmire/registry.ini
// (else ~/.config/...), one "[key name]" section per key with "name=value" lines.
// The root keys are kept for the callers' sake; all of them read the same file.
class RegistryKey {
public:
    enum Root : uint32_t { LocalMachine = 0x80000002u, CurrentUser = 0x80000001u };

    // Closes any key held; true when the file has a section of that name.
    bool open(Root root, std::string_view subkey);
    // The value's text; false when the key is not open or the value is absent.
    bool readString(std::string_view name, std::string& text) const;
    void close();
    bool isOpen() const { return open_; }

    static std::string settingsPath();

private:
    bool open_ = false;
    std::string values_; // the section's lines
};

} // namespace qm::os
