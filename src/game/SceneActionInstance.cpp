#include "game/SceneActionInstance.h"

#include "core/stream/DataStream.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

namespace {

constexpr uint16_t kNameLimit = 127;

} // namespace

bool SceneActionInstance::push()
{
    pushed_ = true;
    return true;
}

bool SceneActionInstance::pop()
{
    pushed_ = false;
    return true;
}

int32_t SceneActionInstance::writeState(DataStream& stream) const
{
    StreamWriter writer(stream);
    writer.shortLengthString(screen_, kNameLimit);
    return writer.result();
}

int32_t SceneActionInstance::readState(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader reader(stream);
    std::string screen = reader.shortLengthString(kNameLimit);
    if (!reader.ok())
        return -1;
    screen_ = std::move(screen);
    return stream.tell() - start;
}

} // namespace qm
