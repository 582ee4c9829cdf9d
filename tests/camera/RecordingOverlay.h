/*
 * Keeps overlay items in memory so that a test can see what a camera did with them. A name leads
 * to a slot number in slots, and handles carry that number back to nameOf, which finds the name
 * again. slots and placements gain and lose their keys together. Only creations and removals go
 * into calls; placing an item just overwrites its last placement.
 */
#pragma once

#include "render/StillFrameOverlay.h"

#include <map>
#include <string>
#include <vector>

namespace qm::test {

// An overlay that keeps its items' placements by name and notes creations and removals.
class RecordingOverlay : public StillFrameOverlay {
public:
    OverlayItemHandle createItem(std::string_view name) override
    {
        const std::string key(name);
        // A name in use gives an empty handle, and the existing item stays as it was.
        if (slots.count(key))
            return {};
        slots[key] = next++;
        placements[key] = {};
        calls.push_back("create " + key);
        return {slots[key], 1};
    }
    OverlayItemHandle findItem(std::string_view name) override
    {
        const auto found = slots.find(std::string(name));
        return found == slots.end() ? OverlayItemHandle{} : OverlayItemHandle{found->second, 1};
    }
    void removeItem(OverlayItemHandle item) override
    {
        if (const std::string* key = nameOf(item)) {
            // key points into slots, so that entry must be erased last.
            calls.push_back("remove " + *key);
            placements.erase(*key);
            slots.erase(*key);
        }
    }
    bool placeItem(OverlayItemHandle item, const OverlayItemPlacement& placement) override
    {
        const std::string* key = nameOf(item);
        if (key)
            placements[*key] = placement;
        return key != nullptr;
    }
    bool itemPlacement(OverlayItemHandle item, OverlayItemPlacement& out) const override
    {
        const std::string* key = nameOf(item);
        if (key)
            out = placements.at(*key);
        return key != nullptr;
    }
    size_t itemCount() const override { return slots.size(); }

    std::map<std::string, uint32_t> slots;
    std::map<std::string, OverlayItemPlacement> placements;
    std::vector<std::string> calls;
    // Numbers are not reused after a removal, so an old handle does not match a later item of the
    // same name. Starting at 1 keeps 0 for "no item", which nameOf rejects.
    uint32_t next = 1;

private:
    const std::string* nameOf(OverlayItemHandle item) const
    {
        for (const auto& [name, slot] : slots)
            if (slot == item.slot && item.slot != 0)
                return &name;
        return nullptr;
    }
};

} // namespace qm::test
