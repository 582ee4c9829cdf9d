// Physics model data: a ".fh4" header followed by its ".fkz" geometry in one input; any
// bytes are read or refused within bounds, and what was read writes, reads and writes the
// same bytes again and dumps as XML.
#include <cstdint>

#include "FuzzSupport.h"
#include "core/xml/XmlDocument.h"
#include "physics/KzPhysicsModelData.h"

namespace {

bool write(const qm::KzPhysicsModelData& model, qm::MemoryStream& out)
{
    return model.writeHeader(out) >= 0 && model.writeData(out) >= 0;
}

bool read(qm::KzPhysicsModelData& model, qm::MemoryStream& in)
{
    return model.readHeaderRecords(in) >= 0 && model.readData(in, "fuzz") >= 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::fuzz::QuietLog log;
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::KzPhysicsModelData model;
    if (!read(model, in))
        return 0;
    qm::fuzz::requireRoundTrip(
        "physics_model_data", [&](qm::MemoryStream& out) { return write(model, out); },
        [](qm::MemoryStream& written, qm::MemoryStream& out) {
            qm::KzPhysicsModelData again;
            return read(again, written) && write(again, out);
        });
    qm::XmlDocument document;
    model.writeXml(document.addRoot("physics"));
    (void)document.content();
    return 0;
}
