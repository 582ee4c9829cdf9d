/*
 * Builds relative seeks and position-preserving transfers on the virtual tell, setPosition, size,
 * read and write.
 */
#include "core/stream/DataStream.h"

namespace qm {

int32_t DataStream::seek(int32_t offset, int32_t origin)
{
    switch (origin) {
    case Begin: setPosition(offset); break;
    case Current: setPosition(tell() + offset); break;
    // The offset is subtracted: with size 100, an offset of 9 lands at 91.
    case End: setPosition(size() - offset); break;
    default: break;
    }
    return 0;
}

// The window only supplies the origins and does not clamp the result. With start 200 and length
// 50, offset 10 gives 210 from Begin and 240 from End.
int32_t DataStream::seekInRange(int32_t offset, int32_t origin, int32_t start, int32_t length)
{
    switch (origin) {
    case Begin: setPosition(start + offset); break;
    case Current: setPosition(tell() + offset); break;
    case End: setPosition(start + length - offset); break;
    default: break;
    }
    return 0;
}

int32_t DataStream::writeAt(int32_t position, const void* source, int32_t length)
{
    const int32_t saved = tell();
    setPosition(position);
    write(source, length);
    return setPosition(saved);
}

int32_t DataStream::readAt(int32_t position, void* destination, int32_t length)
{
    const int32_t saved = tell();
    setPosition(position);
    read(destination, length);
    return setPosition(saved);
}

} // namespace qm
