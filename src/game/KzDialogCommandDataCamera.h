/*
 * Declares the dialog payload that holds a camera command list by value and leaves compiling and
 * streaming to it; the mutable list() lets a caller change the commands directly, without going
 * through setFromText.
 */
#pragma once

#include "camera/CameraCommandList.h"
#include "game/KzDialogCommandData.h"

namespace qm {

// Payload kind 0: a compiled camera command list.
class KzDialogCommandDataCamera final : public KzDialogCommandData {
public:
    bool setFromText(std::string_view text) override;
    int32_t kind() const override { return DIALOG_DATA_CAMERA; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    void release() override { list_.clear(); }
    // Copies whole records.
    bool copyFrom(const KzDialogCommandData& other) override;

    const CameraCommandList& list() const { return list_; }
    CameraCommandList& list() { return list_; }

private:
    CameraCommandList list_;
};

} // namespace qm
