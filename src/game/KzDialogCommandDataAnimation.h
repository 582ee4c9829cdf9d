#pragma once

#include "animation/AnimationSequence.h"
#include "game/KzDialogCommandData.h"

namespace qm {

// Payload kind 1: a compiled animation sequence.
class KzDialogCommandDataAnimation final : public KzDialogCommandData {
public:
    // setFromText asks lookup for the animations the text names; without one every
    // animation is unknown and compiling fails.
    void setLookup(AnimationLookup lookup) { lookup_ = std::move(lookup); }

    bool setFromText(std::string_view text) override;
    int32_t kind() const override { return DIALOG_DATA_ANIMATION; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    void release() override;
    bool copyFrom(const KzDialogCommandData& other) override;

    const AnimationSequence& sequence() const { return sequence_; }
    AnimationSequence& sequence() { return sequence_; }

private:
    AnimationSequence sequence_;
    AnimationLookup lookup_;
};

} // namespace qm
