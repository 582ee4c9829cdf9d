#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace qm {

class DataStream;
class ScreenActionContext;
struct ActionScreen;

// One action layer of a screen: a 256 x 192 hit mask over the virtual screen (one cell per
// 4 x 4 pixels), its priority, help-text position, editing colour and flags.
struct ScreenAction {
    static constexpr int32_t kColumns = 256;
    static constexpr int32_t kRows = 192;
    static constexpr int32_t kMaskWords = kColumns / 32 * kRows;
    static constexpr int32_t kMaskBytes = kMaskWords * 4;
    // name, order, help x/y, colour, mask, flags (without the name's bytes).
    static constexpr int32_t kRecordBytes = 2 + 4 * 3 + 12 + kMaskBytes + 4;
    static constexpr uint32_t kHidden = 1u << 0;
    static constexpr uint16_t kNameLimit = 127;

    std::string name;
    int32_t order = 0;
    int32_t helpX = 0;
    int32_t helpY = 0;
    float colour[3] = {0.0f, 0.0f, 0.0f};
    std::array<uint32_t, kMaskWords> mask{};
    uint32_t flags = 0;

    static bool inMask(int32_t x, int32_t y) { return x >= 0 && x < kColumns && y >= 0 && y < kRows; }
    // Bit (x mod 32) of word (x / 32) * 192 + y; cells outside the mask read clear.
    bool cell(int32_t x, int32_t y) const;
    void setCell(int32_t x, int32_t y, bool set);
    bool visible() const { return !(flags & kHidden); }
    void setVisible(bool visible) { flags = visible ? flags & ~kHidden : flags | kHidden; }

    // The index of the active action hit at the mask cell: the highest order wins, the later
    // name among equal orders; -1 when none.
    static int32_t hitTest(int32_t x, const ActionScreen& screen, int32_t y, ScreenActionContext& context);
    // Whether the action of that name answers: its object's quest action value, and for
    // "spr:" names the screen sprite's linked elements.
    static bool isActive(const std::string& name, ScreenActionContext& context);

    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
};

} // namespace qm
