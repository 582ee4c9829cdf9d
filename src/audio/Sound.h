#pragma once

#include <string>

namespace qm {

class SoundSource;

// One sound made from a source. For now it carries its name and creation choices and
// joins its source's instances; playing, volumes, fades and saving come with the sound
// game object.
class Sound {
public:
    Sound(SoundSource& source, const char* name, bool loop, bool is3D);
    ~Sound();
    Sound(const Sound&) = delete;
    Sound& operator=(const Sound&) = delete;

    const char* displayName() const { return name_.c_str(); }
    bool push();
    bool pop();

    SoundSource& source() { return source_; }
    bool loops() const { return loop_; }
    bool is3D() const { return is3D_; }
    bool pushed() const { return pushed_; }

private:
    SoundSource& source_;
    std::string name_;
    bool loop_;
    bool is3D_;
    bool pushed_ = false;
};

} // namespace qm
