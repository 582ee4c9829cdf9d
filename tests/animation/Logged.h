/*
 * Tells whether a captured log holds a text exactly; a partial match does not count.
 */
#pragma once

#include "support/LogCapture.h"

#include <algorithm>
#include <string>

namespace qm::test {

inline bool logged(const LogCapture& log, const std::string& text)
{
    const std::vector<std::string> texts = log.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

} // namespace qm::test
