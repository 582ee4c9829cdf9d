/*
 * Guesses an animation for a model by looking for the longest piece of the model's name that
 * occurs in a candidate name. Pieces from the front of the name are tried first, each shortened
 * from its end, and pick chooses among the candidates that hold the piece.
 */
#include <algorithm>

#include "core/stream/RecordNames.h"
#include "scene/waypoint/KzPose_Instance.h"

namespace qm {
namespace {

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// The kept names that hold T, ordered by where T stands in them.
NameList namesHolding(const NameList& candidates, std::string_view t)
{
    NameList kept;
    filterNamesByPattern(candidates, kept, t, false, 0);
    // The sort is stable, so names with the piece at the same place keep their given order.
    std::stable_sort(kept.begin(), kept.end(),
                     [&](const std::string& a, const std::string& b) { return a.find(t) < b.find(t); });
    return kept;
}

std::string pick(const NameList& kept)
{
    // The word outranks the position in the list: a later "stay" name beats an earlier "idle" one.
    for (const char* word : {"stay", "speak", "sit", "idle"})
        for (const std::string& name : kept)
            if (contains(name, word) && !contains(name, ".face"))
                return name;
    for (const std::string& name : kept)
        if (!contains(name, ".face"))
            return name;
    return {};
}

} // namespace

std::string KzPose_Model::guessAnimation(std::string_view modelName, const NameList& candidates)
{
    for (size_t start = 0; start < modelName.size(); ++start) {
        std::string_view t = modelName.substr(start, kRecordNameMax);
        const size_t shortest = t.front() == '_' ? 5 : 4;
        // Later starts are shorter still, so the search can end here.
        if (t.size() - 1 < shortest)
            break;
        // "guard_old" is cut down to "guard" and no further; a piece ending in an underscore needs
        // six characters.
        while (t.size() > (t.back() == '_' ? 5u : 4u)) {
            const NameList kept = namesHolding(candidates, t);
            if (!kept.empty()) {
                const std::string chosen = pick(kept);
                // When only ".face" names hold the piece, the search goes on with a shorter one.
                if (!chosen.empty())
                    return recordName(chosen);
            }
            t.remove_suffix(1);
        }
    }
    return {};
}

} // namespace qm
