#pragma once

#include "game/ScreenAction.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm {

// One fixed-camera screen: its action layers, sorted by name (byte-wise).
struct ActionScreen {
    static constexpr uint16_t kNameLimit = 127;
    // name length and action count (without the name's bytes).
    static constexpr int32_t kRecordBytes = 2 + 4;

    std::string name;
    std::vector<ScreenAction> actions;

    // Index of the action of that name, -1 when none.
    int32_t find(std::string_view name) const;
    ScreenAction* action(std::string_view name);
    // Inserts at the sorted place and answers its index; -1 when the name is taken.
    int32_t insert(ScreenAction action);

    int32_t write(DataStream& stream) const;
    int32_t read(DataStream& stream);
};

} // namespace qm
