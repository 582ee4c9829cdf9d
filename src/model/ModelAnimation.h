#pragma once

#include "core/math/BoneTransform.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

class DataStream;

// A model's animation controller as the model drives it: the body and face layers over the
// model's skeleton. The animation library implements it; the model's host makes one for
// every model it creates.
class ModelAnimation {
public:
    enum Layer : uint32_t { BODY, FACE };
    enum class Play { Played, CompileFailed, AppendFailed };

    virtual ~ModelAnimation() = default;

    virtual bool push() = 0;
    virtual bool pop() = 0;
    // Drops every instance and the layers' background sequences.
    virtual void release() = 0;
    // Per fixed sub-step.
    virtual void update(double step, bool noEvents) = 0;
    // Blends the layers into the skeleton's bones and rebuilds their matrices; false when
    // nothing moved, so the bones keep their transforms.
    virtual bool updateSkeleton() = 0;
    // A door model keeps its portal open while this holds.
    virtual bool isAnimating() const = 0;
    // Something plays or moved: the render entry lets the model update.
    virtual bool wantsUpdate() const = 0;
    // The movement gathered from the movement bone since the last take.
    virtual bool rootMotionPending() const = 0;
    virtual BoneTransform takeRootMotion() = 0;

    // Compiles the text and plays it on the layer (body channel 0, face channel 3); an idle
    // sequence becomes the layer's background.
    virtual Play playSequence(std::string_view text, Layer layer, bool idle) = 0;
    // What remains of the layer's sequence, in seconds.
    virtual double layerTime(Layer layer) const = 0;
    // Of the first running body animation of channel 0; 0 when none.
    virtual double channelPosition() const = 0;
    virtual float channelDirection() const = 0;
    virtual float channelSpeed() const = 0;
    // The animations the controller can play.
    virtual int32_t animationCount() const = 0;
    // Empty outside 0..count-1.
    virtual std::string animationName(int32_t index) const = 0;

    // The controller's save record: byte count or a negative result.
    virtual int32_t save(DataStream& stream) const = 0;
    virtual int32_t load(DataStream& stream) = 0;
};

} // namespace qm
