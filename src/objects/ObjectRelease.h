#pragma once

namespace qm {

class GameObject;

// How a released engine object is freed, for libraries below the script layer (physics):
// the caller has unlinked the object from its owner, this retires its id and frees it
// through the releaser the engine plugs in (the script layer's release queue, which waits
// for the frame's safe point while an engine walk or a script call runs). Without one,
// the object is retired and freed at once. Main thread only.
namespace ObjectRelease {
using Releaser = void (*)(GameObject* object);
// Null: free at once.
void setReleaser(Releaser releaser);
void release(GameObject* object);
} // namespace ObjectRelease

} // namespace qm
