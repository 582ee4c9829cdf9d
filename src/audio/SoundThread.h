#pragma once

#include "audio/SoundBuffer.h"

namespace qm {

class SoundSource;

// One playing voice of a source, with its buffer. Under the sound lock.
class SoundThread {
public:
    SoundThread(SoundSource& source, bool is3D) : source_(source), buffer_(*this, is3D) {}

    bool allocate();
    // Stops the buffer when it plays; its decoding goes on from t seconds.
    bool setTime(double t);
    // One streaming step: the end test, then a refill of a ring. True when not playing.
    bool update();

    SoundSource& source() { return source_; }
    SoundBuffer& buffer() { return buffer_; }

private:
    SoundSource& source_;
    SoundBuffer buffer_;
};

} // namespace qm
