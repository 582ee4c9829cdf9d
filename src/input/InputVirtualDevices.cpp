#include "input/InputVirtualDevices.h"

#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"

namespace qm {

int32_t InputVirtualDevices::write(DataStream& stream) const
{
    StreamWriter out(stream);
    cursor.write(out);
    look.write(out);
    button.write(out);
    return out.result();
}

// Every field is read before any is kept: a malformed part (a cursor that is not a finite
// number among them) leaves the devices as they were.
int32_t InputVirtualDevices::read(DataStream& stream)
{
    const int32_t start = stream.tell();
    StreamReader in(stream);
    InputVirtualPointer readCursor(setup);
    InputVirtualLook readLook(setup);
    readCursor.read(in);
    readLook.read(in);
    if (in.failed() || !readCursor.finite() || !button.read(in))
        return -1;
    cursor = readCursor;
    look.active = readLook.active;
    look.clear();
    button.resetStates();
    return stream.tell() - start;
}

} // namespace qm
