#pragma once

namespace qm {

// The light-set database, owned by the engine.
// Seam: holds no data yet; initialising and releasing succeed.
class LightSetLibrary {
public:
    bool initialize();
    void release();
    bool initialized() const { return initialized_; }

private:
    bool initialized_ = false;
};

} // namespace qm
