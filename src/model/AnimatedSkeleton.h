#pragma once

#include "core/math/BoneTransform.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace qm {

// The bones a model animates, as its skeleton keeps them: indices 0..count-1, and an order
// in which every parent comes before its children. The animation writes each bone's
// current local transform; the skeleton turns it into matrices.
class AnimatedSkeleton {
public:
    virtual ~AnimatedSkeleton() = default;
    virtual int32_t boneCount() const = 0;
    virtual std::string_view boneName(int32_t bone) const = 0;
    // Bones were inserted or removed and the order is not rebuilt yet.
    virtual bool needsSynchronising() const = 0;
    // The i-th bone of the parents-first order, i in 0..boneCount()-1; -1 past its end.
    virtual int32_t orderedBone(int32_t i) const = 0;
    virtual BoneTransform& currentTransform(int32_t bone) = 0;
    virtual const BoneTransform& bindTransform(int32_t bone) const = 0;
    // How strongly animations of control channel 0..4 move the bone.
    virtual float channelWeight(int32_t bone, uint32_t channel) const = 0;
    virtual bool hasParent(int32_t bone) const = 0;
    // The bone carries the animation's root motion.
    virtual bool carriesMovement(int32_t bone) const = 0;
    // Both layers are blended into the bone: the skeleton applies its own steps (lip-sync,
    // tracking) and rebuilds the bone's matrix.
    virtual void finishBone(int32_t bone) = 0;

    // What the skeleton update reads of a bone before blending it, in one call.
    struct BoneInputs {
        BoneTransform* current = nullptr;
        const BoneTransform* bind = nullptr;
        std::array<float, 5> weights{};
        bool root = false; // no parent
        bool movement = false;
    };
    // By default from the calls above; a skeleton may read its own record at once instead.
    virtual BoneInputs boneInputs(int32_t bone)
    {
        BoneInputs in;
        in.root = !hasParent(bone);
        in.movement = carriesMovement(bone);
        for (uint32_t c = 0; c < in.weights.size(); ++c)
            in.weights[c] = channelWeight(bone, c);
        in.current = &currentTransform(bone);
        in.bind = &bindTransform(bone);
        return in;
    }
};

} // namespace qm
