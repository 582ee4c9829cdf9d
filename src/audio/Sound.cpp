#include "audio/Sound.h"

#include "audio/SoundSource.h"
#include "core/log/Log.h"

namespace qm {

Sound::Sound(SoundSource& source, const char* name, bool loop, bool is3D)
    : source_(source), name_(std::string(name ? name : "").substr(0, 127)), loop_(loop), is3D_(is3D)
{
}

Sound::~Sound()
{
    if (pushed_)
        pop();
}

bool Sound::push()
{
    if (pushed_)
        return Log::error("Sound [%s] already registered: Cant push twice", name_.c_str());
    pushed_ = source_.pushSound(this);
    return pushed_;
}

bool Sound::pop()
{
    if (!pushed_)
        return Log::error("Sound [%s] not registered: Can't pop", name_.c_str());
    source_.popSound(this);
    pushed_ = false;
    return true;
}

} // namespace qm
