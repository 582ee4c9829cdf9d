// The saved state of a model object read against a two-element resource: a state that reads
// must write again, read back into another model and write the same bytes.
#include "ModelStateWorld.h"
#include "core/log/Log.h"
#include "objects/ObjectRepository.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    static qm::fuzz::ModelStateWorld world;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    {
        std::unique_ptr<qm::Model> model = world.model(nullptr);
        qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
        if (model->readState(in) >= 0) {
            qm::MemoryStream out(true);
            const int32_t written = model->writeState(out);
            if (written <= 0)
                std::abort();
            std::unique_ptr<qm::Model> again = world.model(nullptr);
            qm::MemoryStream back(out.data(), written);
            qm::MemoryStream check(true);
            if (again->readState(back) != written || again->writeState(check) != written ||
                std::memcmp(check.data(), out.data(), size_t(written)) != 0)
                std::abort();
        }
    }
    qm::ObjectRepository::setCurrent(nullptr);
    qm::Log::setCurrent(nullptr);
    return 0;
}
