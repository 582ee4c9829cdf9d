#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/gfx/gl/FixedFunctionKey.h"
#include "platform/gfx/gl/GlCore.h"

namespace qm::gfx {

// The compiled variants of the fixed-function stages, each compiled on first use and named in
// the core's program table by a key of its own.
class FixedFunctionStages {
public:
    struct Stage {
        std::uint64_t key = 0;
        std::uint32_t shader = 0; // 0 when the variant does not compile
    };

    explicit FixedFunctionStages(std::shared_ptr<GlCore> core) : core_(std::move(core)) {}
    ~FixedFunctionStages();
    FixedFunctionStages(const FixedFunctionStages&) = delete;
    FixedFunctionStages& operator=(const FixedFunctionStages&) = delete;

    // The compiler's log in `error` when the variant does not compile.
    Stage vertex(const FixedVertexKey& key, std::string& error);
    Stage pixel(const FixedPixelKey& key, std::string& error);

private:
    template <typename Key>
    Stage find(std::map<Key, Stage>& variants, const Key& key, bool pixel, std::string& error);

    std::shared_ptr<GlCore> core_;
    std::map<FixedVertexKey, Stage> vertex_;
    std::map<FixedPixelKey, Stage> pixel_;
};

} // namespace qm::gfx
