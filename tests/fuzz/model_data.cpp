// Model data (".mkz") read into a mesh model whose header declared the element count of the
// first byte (at most 4): every element's levels take streams and index lists. A model that
// reads writes, reads and writes the same bytes again.
#include "FuzzSupport.h"
#include "model/KzModelDefault.h"

#include <cstdint>
#include <string_view>

namespace {

constexpr std::string_view kHide = "_hide";

// A model with the elements its header would have declared.
void declareElements(qm::KzModelDefault& model, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        model.elements.push_back(std::make_unique<qm::KzModelElement>());
}

// Each write cuts one "_hide" from an element's name and marks it hidden instead; a name
// with the suffix twice would lose one more at every write. Names keep at most one here,
// so the first write leaves none and the second must match it.
void keepOneHideSuffix(qm::KzModelDefault& model)
{
    for (auto& element : model.elements) {
        std::string& name = element->name;
        while (name.ends_with(kHide) && std::string_view(name).substr(0, name.size() - kHide.size()).ends_with(kHide))
            name.resize(name.size() - kHide.size());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > 1 << 16)
        return 0;
    qm::fuzz::QuietLog log;
    const int32_t elements = data[0] % 5;
    qm::KzModelDefault model;
    declareElements(model, elements);
    qm::MemoryStream in(static_cast<const void*>(data + 1), int32_t(size - 1));
    if (model.read(in, false, "fuzz") > 0) {
        keepOneHideSuffix(model);
        qm::fuzz::requireRoundTrip(
            "model_data", [&](qm::MemoryStream& out) { return model.write(out, false) > 0; },
            [&](qm::MemoryStream& written, qm::MemoryStream& out) {
                qm::KzModelDefault again;
                declareElements(again, elements);
                const bool ok = again.read(written, false, "fuzz") > 0 && again.write(out, false) > 0;
                again.release(0);
                return ok;
            });
    }
    // A second read reuses the streams of the same kinds.
    qm::MemoryStream again(static_cast<const void*>(data + 1), int32_t(size - 1));
    model.read(again, false, "fuzz");
    model.release(0);
    return 0;
}
