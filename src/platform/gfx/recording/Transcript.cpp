#include "platform/gfx/recording/Transcript.h"

namespace qm::gfx {

std::string Transcript::text() const
{
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace qm::gfx
