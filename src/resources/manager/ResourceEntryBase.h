#pragma once

#include "core/log/Log.h"
#include "resources/manager/ResourceContext.h"
#include "resources/manager/ResourceKinds.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class MemoryStream;

// The state of one named resource, apart from its loaded data: names, flags and
// the engine services its loading steps use.
class ResourceEntryBase {
public:
    enum Flag : uint32_t {
        HEADER_LOADED = 0x0002,
        DATA_LOADED = 0x0004,
        ALLOCATED = 0x0100,
        UNAVAILABLE = 0x8000, // file missing, a load failed, or a load is running
        ACCEPTED_UNAVAILABLE = 1u << 20, // the owner substituted a default
        REPORTED_NOT_LOADED = 1u << 21,  // a user said once that the data was missing
    };

    ResourceEntryBase(const ResourceKind& kind, std::string_view name, ResourceContext& context);
    ResourceEntryBase(const ResourceEntryBase&) = delete;
    ResourceEntryBase& operator=(const ResourceEntryBase&) = delete;

    const char* name() const { return name_.c_str(); }
    const ResourceKind& kind() const { return kind_; }
    const ResourceContext& context() const { return context_; }
    uint32_t flags() const { return flags_; }
    bool has(uint32_t flag) const { return (flags_ & flag) != 0; }
    void setFlags(uint32_t flags) { flags_ |= flags; }
    void clearFlags(uint32_t flags) { flags_ &= ~flags; }

    // Logs "kind[name]: text" on the resource channel; false. For the kinds' readers.
    bool error(const char* format, ...) const QM_PRINTF(2, 3);

protected:
    // Logs a message that takes the kind name and the resource name; false.
    bool report(const char* format) const;
    bool loadFile(const char* extension, MemoryStream& stream);
    // Time spent loading does not advance the world.
    void restartWorldClock();
    void lockLoader();
    void unlockLoader();
    // Checks made when the entry is destroyed.
    void reportUnreleased(bool hasData) const;

private:
    const ResourceKind& kind_;
    ResourceContext& context_;
    std::string name_;
    uint32_t flags_ = 0;
};

} // namespace qm
