#include "support/DrawStateTrace.h"

namespace qm::test {

namespace {

// A call's name and its arguments split at top-level commas ("f(a, b(c, d)) -> OK").
struct Call {
    std::string name;
    std::vector<std::string> args;
    std::string result;
};

bool parse(const std::string& line, Call& out)
{
    const size_t open = line.find('(');
    const size_t arrow = line.rfind(" -> ");
    if (open == std::string::npos || arrow == std::string::npos || arrow < open)
        return false;
    out.name = line.substr(0, open);
    out.result = line.substr(arrow + 4);
    const size_t close = line.rfind(')', arrow);
    if (close == std::string::npos || close < open)
        return false;
    out.args.clear();
    int depth = 0;
    std::string arg;
    for (size_t i = open + 1; i < close; ++i) {
        const char c = line[i];
        depth += (c == '(' || c == '[' || c == '{') - (c == ')' || c == ']' || c == '}');
        if (c == ',' && depth == 0) {
            out.args.push_back(arg);
            arg.clear();
            if (i + 1 < close && line[i + 1] == ' ')
                ++i;
            continue;
        }
        arg += c;
    }
    if (!arg.empty() || !out.args.empty())
        out.args.push_back(arg);
    return true;
}

// How many leading arguments name the place a set call writes.
int placeArguments(const std::string& name)
{
    if (name == "setTextureStageState" || name == "setSamplerState")
        return 2;
    if (name == "setRenderState" || name == "setTransform" || name == "setTexture" || name == "setStreamSource" ||
        name == "setLight" || name == "lightEnable" || name == "setClipPlane")
        return 1;
    if (name == "setVertexShader" || name == "setPixelShader" || name == "setVertexDeclaration" ||
        name == "setIndices" || name == "setMaterial")
        return 0;
    return -1;
}

} // namespace

std::string DrawState::firstDifference(const DrawState& other) const
{
    if (draw != other.draw)
        return "draw " + draw + " / " + other.draw;
    auto a = places.begin();
    auto b = other.places.begin();
    while (a != places.end() || b != other.places.end()) {
        if (b == other.places.end() || (a != places.end() && a->first < b->first))
            return a->first + " " + a->second + " / (unset)";
        if (a == places.end() || b->first < a->first)
            return b->first + " (unset) / " + b->second;
        if (a->second != b->second)
            return a->first + " " + a->second + " / " + b->second;
        ++a, ++b;
    }
    return {};
}

std::string DrawStateTrace::named(const std::string& value) const
{
    const auto found = objects_.find(value);
    return found == objects_.end() ? value : found->second;
}

void DrawStateTrace::feed(const std::string& line)
{
    if (line.rfind("factory.createDevice(", 0) == 0) {
        places_.clear();
        return;
    }
    Call call;
    if (!parse(line, call) || call.result.rfind("OK", 0) != 0)
        return;
    if (call.name.rfind("create", 0) == 0) {
        const size_t space = call.result.find(' ');
        if (space != std::string::npos)
            objects_[call.result.substr(space + 1)] = line.substr(0, line.rfind(" -> "));
        return;
    }
    if (call.name == "drawPrimitive" || call.name == "drawIndexedPrimitive") {
        draws_.push_back({line, places_});
        return;
    }
    const int keys = placeArguments(call.name);
    if (keys < 0 || size_t(keys) > call.args.size())
        return;
    std::string place = call.name + "(";
    std::string value;
    for (size_t i = 0; i < call.args.size(); ++i) {
        if (int(i) < keys)
            place += (i ? ", " : "") + call.args[i];
        else
            value += (value.empty() ? "" : ", ") + named(call.args[i]);
    }
    places_[place] = value;
}

void DrawStateTrace::feedAll(std::span<const std::string> lines)
{
    for (const std::string& line : lines)
        feed(line);
}

std::vector<DrawState> DrawStateTrace::take()
{
    std::vector<DrawState> out = std::move(draws_);
    draws_.clear();
    return out;
}

} // namespace qm::test
