/*
 * Runs one voice's buffer: allocation sets it to 0 seconds, and each update tests for the end and
 * then refills a streamed buffer.
 */
#include "audio/SoundThread.h"

#include "audio/SoundLockHold.h"
#include "audio/SoundSource.h"
#include "core/log/Log.h"

namespace qm {

bool SoundThread::allocate()
{
    if (buffer_.allocated())
        return Log::resourceError("Sound buffer [%s] already allocated: Can't allocate", source_.name());
    if (buffer_.allocate() && setTime(0.0))
        return true;
    // A buffer that was allocated but could not be set to its start is given back.
    if (buffer_.allocated())
        buffer_.deallocate();
    return false;
}

bool SoundThread::setTime(double t)
{
    SoundLockHold hold(source_.system());
    if (buffer_.playing())
        buffer_.stop();
    buffer_.time = t;
    return true;
}

bool SoundThread::update()
{
    if (!buffer_.playing())
        return true;
    SoundLockHold hold(source_.system());
    buffer_.checkEnd();
    // The end test may have stopped the buffer, so playing is asked again before decoding.
    if (buffer_.streamed() && buffer_.playing())
        source_.decoder().decodeInto(buffer_);
    return false;
}

} // namespace qm
