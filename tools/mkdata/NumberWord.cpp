/*
 * Narrows a word already parsed as a number to the range data may hold.
 */
#include "NumberWord.h"

#include "core/stream/DataValueBound.h"

namespace qm::mkdata {

std::optional<float> dataNumber(const std::string& word)
{
    const std::optional<float> value = numberWord<float>(word);
    if (!value || !dataValueInBounds(*value))
        return std::nullopt;
    return value;
}

} // namespace qm::mkdata
