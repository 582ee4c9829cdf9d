#pragma once

#include <algorithm>
#include <memory>
#include <set>
#include <utility>
#include <vector>

// Small helpers over the owning lists and pair sets of the backend's objects.
namespace qm::phys::bullet {

// The objects of an owning list, as pointers to their interface.
template <class Base, class T> std::vector<Base*> pointers(const std::vector<std::unique_ptr<T>>& items)
{
    std::vector<Base*> out;
    for (const auto& item : items)
        out.push_back(item.get());
    return out;
}

// Removes `item` from the list and hands it over; null when it is not there.
template <class T, class U> std::unique_ptr<T> takeOut(std::vector<std::unique_ptr<T>>& items, U* item)
{
    auto it = std::find_if(items.begin(), items.end(), [&](const auto& p) { return p.get() == item; });
    if (it == items.end())
        return nullptr;
    std::unique_ptr<T> out = std::move(*it);
    items.erase(it);
    return out;
}

// Compares the pairs touching now with those of the last step: each current pair with
// `started` or `ongoing`, each vanished one with `ended`. `previous` becomes `now`.
template <class Pair>
std::vector<std::pair<Pair, std::uint32_t>> pairEvents(std::set<Pair>& previous, std::set<Pair> now,
                                                       std::uint32_t started, std::uint32_t ongoing,
                                                       std::uint32_t ended)
{
    std::vector<std::pair<Pair, std::uint32_t>> events;
    for (const Pair& p : now)
        events.push_back({p, previous.count(p) ? ongoing : started});
    for (const Pair& p : previous)
        if (!now.count(p))
            events.push_back({p, ended});
    previous = std::move(now);
    return events;
}

} // namespace qm::phys::bullet
