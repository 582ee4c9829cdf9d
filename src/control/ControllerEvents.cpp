/*
 * Maps each controller event to the name of a script handler and posts the call when the event
 * happens. set() fills one slot by event name, post() looks the slot up by number, and an empty
 * slot means the event is silent. Names and arguments are cut to kMaxName.
 */
#include "control/ControllerEvents.h"

#include "control/AnimationStateNames.h"
#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "model/Model.h"
#include "model/ModelHost.h"
#include "model/ModelWorld.h"

#include <cctype>

namespace qm {

namespace {

std::string lowered(const char* text)
{
    std::string out(text ? text : "");
    out.resize(std::min<size_t>(out.size(), ControllerEvents::kMaxName));
    // std::tolower is undefined for negative values other than EOF, hence the cast for characters
    // above 127.
    for (char& c : out)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

} // namespace

bool ControllerEvents::set(const char* event, const char* handler)
{
    const std::string name = lowered(event);
    for (int32_t i = 0; i < COUNT; ++i)
        if (name == AnimationStateNames::kEvents[i]) {
            // A null or empty handler switches the event off. Only the event name is lowered; the
            // handler keeps its case.
            names_[i] = std::string(handler ? handler : "").substr(0, kMaxName);
            return true;
        }
    return Log::error("Controller not support event with name [%s]", event ? event : "");
}

void ControllerEvents::clear()
{
    for (std::string& name : names_)
        name.clear();
}

void ControllerEvents::post(Model& model, Event event, const char* label, const std::vector<std::string>& args) const
{
    if (names_[event].empty())
        return;
    std::vector<std::string> texts;
    for (const std::string& arg : args)
        texts.push_back(arg.substr(0, kMaxName));
    model.host().world().postScriptEvent(names_[event].c_str(), texts, label);
}

void ControllerEvents::write(StreamWriter& out) const
{
    for (const std::string& name : names_)
        out.shortLengthString(name, kMaxName);
}

void ControllerEvents::read(StreamReader& in)
{
    // Slots carry no names in the stream, so their order and number must match write().
    for (std::string& name : names_) {
        name.clear();
        name = in.shortLengthString(kMaxName);
    }
}

} // namespace qm
