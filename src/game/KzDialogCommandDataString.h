#pragma once

#include "game/KzDialogCommandData.h"

#include <memory>

namespace qm {

// Payload kind 2: a text, stored as u16 length and characters. No buffer for the
// empty text.
class KzDialogCommandDataString final : public KzDialogCommandData {
public:
    // Longer texts do not fit the stored length: setFromText refuses them.
    static constexpr size_t kMaxLength = 0xffff;

    bool setFromText(std::string_view text) override;
    int32_t kind() const override { return DIALOG_DATA_STRING; }
    int32_t write(DataStream& stream) const override;
    int32_t read(DataStream& stream) override;
    void release() override;
    const char* text() const override { return buffer_ ? buffer_.get() : ""; }
    bool copyFrom(const KzDialogCommandData& other) override;

    // Bytes of the buffer, terminator included; 0 without one.
    uint32_t capacity() const { return capacity_; }
    bool hasBuffer() const { return buffer_ != nullptr; }

private:
    // The characters before the first zero within the buffer.
    size_t length() const;

    uint32_t capacity_ = 0;
    std::unique_ptr<char[]> buffer_;
};

} // namespace qm
