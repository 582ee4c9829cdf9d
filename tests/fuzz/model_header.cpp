// Model headers (".mh4") of every built-in kind: what was read writes out and reads back to
// the same bytes.
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "model/KzModel.h"
#include "model/KzModelDefault.h"
#include "model/ModelFactory.h"
#include "model/ModelHeader.h"
#include "model/ModelKinds.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

int32_t roundTrip(qm::KzModel& model, qm::MemoryStream& out)
{
    return qm::writeModelHeader(out, model);
}

// The writer cuts a "_hide" suffix from element names, so such a name changes once more
// when written again.
bool namesChangeOnWrite(const qm::KzModel& model)
{
    if (model.kind() != qm::KzModel::KIND_DEFAULT)
        return false;
    for (const auto& element : static_cast<const qm::KzModelDefault&>(model).elements) {
        if (element->name.ends_with("_hide"))
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 1 << 16)
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::ModelFactory factory;
    qm::registerBuiltInModelKinds(factory, nullptr);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    std::unique_ptr<qm::KzModel> model;
    if (qm::readModelHeader(in, factory, model, "fuzz") > 0 && model) {
        qm::MemoryStream out(true);
        const int32_t written = roundTrip(*model, out);
        if (written <= 0)
            std::abort();
        const bool stable = !namesChangeOnWrite(*model);
        qm::MemoryStream back(out.data(), written);
        std::unique_ptr<qm::KzModel> copy;
        qm::MemoryStream again(true);
        if (qm::readModelHeader(back, factory, copy, "fuzz") != written || !copy)
            std::abort();
        const int32_t rewritten = roundTrip(*copy, again);
        if (stable && (rewritten != written || std::memcmp(again.data(), out.data(), size_t(written)) != 0))
            std::abort();
        copy->release(0);
        model->release(0);
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
