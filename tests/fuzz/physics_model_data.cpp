// Physics model data: a ".fh4" header followed by its ".fkz" geometry in one input; any
// bytes are read or refused within bounds, and what was read dumps as XML.
#include <cstdint>

#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "core/xml/XmlDocument.h"
#include "physics/KzPhysicsModelData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qm::Log quiet;
    qm::Log::setCurrent(&quiet);
    qm::MemoryStream in(static_cast<const void*>(data), int32_t(size));
    qm::KzPhysicsModelData model;
    if (model.readHeaderRecords(in) >= 0 && model.readData(in, "fuzz") >= 0) {
        qm::XmlDocument document;
        model.writeXml(document.addRoot("physics"));
        (void)document.content();
    }
    qm::Log::setCurrent(nullptr);
    return 0;
}
