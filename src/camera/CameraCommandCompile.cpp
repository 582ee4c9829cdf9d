#include "camera/CameraCommandList.h"
#include "camera/CameraCommandParser.h"

#include "core/log/Log.h"

namespace qm {

// A failed text takes back only its own shots: earlier ones in the list stay.
bool CameraCommandList::compile(std::string_view text)
{
    if (text.empty())
        return Log::error("Expected commands for camera. Found empty string");
    const size_t before = commands_.size();
    CameraCommandParser parser(text);
    while (!parser.atEnd()) {
        CameraCommand command;
        if (!parser.parseShot(command)) {
            commands_.resize(before);
            return false;
        }
        commands_.push_back(command);
    }
    return true;
}

} // namespace qm
