// Model data (".mkz") read into a mesh model whose header declared the element count of the
// first byte (at most 4): every element's levels take streams and index lists.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "model/KzModelDefault.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::KzModelDefault model;
    for (int32_t i = 0; i < data[0] % 5; ++i)
        model.elements.push_back(std::make_unique<qm::KzModelElement>());
    qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
    if (model.read(in, false, "fuzz") > 0) {
        qm::MemoryStream out(true);
        if (model.write(out, false) <= 0)
            std::abort();
    }
    // A second read reuses the streams of the same kinds.
    qm::MemoryStream again(static_cast<const void*>(data + 1), int32_t(size - 1));
    model.read(again, false, "fuzz");
    model.release(0);
    qm::Log::setCurrent(nullptr);
    return 0;
}
