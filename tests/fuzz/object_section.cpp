// The repository's object section of a save: objects made by creators that build small
// stand-ins of every kind, each stand-in reading a u32 of state; the section is saved
// again and every object released.
#include "FuzzSupport.h"
#include "StandInObjects.h"
#include "core/stream/MemoryStream.h"
#include "objects/ObjectRepository.h"

#include <cstdint>
#include <mutex>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    qm::fuzz::QuietLog log;
    if (size > 1 << 20)
        return 0;
    qm::ObjectRepository repository;
    qm::ObjectRepository::setCurrent(&repository);
    qm::fuzz::StandInCreators creators;
    qm::fuzz::QuietSession session;
    qm::MemoryStream source(static_cast<const void*>(data), std::int32_t(size));
    if (repository.read(source, creators, session) >= 0) {
        qm::MemoryStream saved;
        repository.write(saved);
    }
    std::recursive_mutex soundLock;
    repository.releaseAll(soundLock);
    qm::ObjectRepository::setCurrent(nullptr);
    return 0;
}
