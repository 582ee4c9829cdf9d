/*
 * Replays a text transcript of graphics calls into a map from place to value and copies that map
 * at each draw. Each line is split into name, arguments and result; calls that did not succeed are
 * dropped, and the name then decides whether the line refills the map, records an object, stores a
 * draw or overwrites one place. Lines must come in their recorded order, since each acts on what
 * the earlier ones left. The initial places and the set calls have to spell their keys alike, or a
 * set would add a second entry instead of replacing the default.
 */
#include "support/DrawStateTrace.h"

#include "platform/gfx/DrawTypes.h"
#include "platform/gfx/RenderStates.h"
#include "platform/gfx/recording/CallFormat.h"

namespace qm::test {

namespace {

namespace cf = gfx::callformat;

// What a device holds where nothing was set since it was made or reset: its initial render,
// sampler and stage states, identity transforms, and no textures, shaders, buffers or lights.
std::map<std::string, std::string> initialPlaces(bool autoDepthStencil)
{
    // A key is the call's text up to its last place argument, without a closing parenthesis, as
    // feed builds it: "setTexture(3".
    std::map<std::string, std::string> places;
    uint32_t value = 0;
    // The whole id range is probed; ids without a name or a default get no entry and count as
    // unset until a call sets them. ZEnable takes 1 or 0 from autoDepthStencil instead of the
    // table's default.
    for (uint32_t id = 0; id < 256; ++id) {
        const auto state = static_cast<gfx::RenderState>(id);
        if (gfx::renderStateName(state) && gfx::renderStateDefault(state, value))
            places["setRenderState(" + cf::renderState(state)] =
                cf::renderStateValue(state, state == gfx::RenderState::ZEnable ? autoDepthStencil : value);
    }
    for (uint32_t id = 0; id < 64; ++id) {
        const auto state = static_cast<gfx::SamplerState>(id);
        if (gfx::samplerStateName(state) && gfx::samplerStateDefault(state, value))
            for (uint32_t sampler = 0; sampler < 16; ++sampler)
                places["setSamplerState(" + cf::num(sampler) + ", " + cf::samplerState(state)] = cf::num(value);
    }
    for (uint32_t id = 0; id < 64; ++id) {
        const auto state = static_cast<gfx::TextureStageState>(id);
        // The default is asked for stage by stage because it may depend on the stage.
        for (uint32_t stage = 0; stage < 8; ++stage)
            if (gfx::textureStageStateName(state) && gfx::textureStageStateDefault(stage, state, value))
                places["setTextureStageState(" + cf::num(stage) + ", " + cf::stageState(state)] =
                    cf::stageStateValue(state, value);
    }
    const std::string identity = cf::matrix(gfx::Matrix::identity());
    for (uint32_t id : {2u, 3u, 16u, 17u, 18u, 19u, 20u, 21u, 22u, 23u, 256u})
        places["setTransform(" + std::string(gfx::transformSlotName(static_cast<gfx::TransformSlot>(id)))] = identity;
    for (uint32_t i = 0; i < 16; ++i)
        places["setTexture(" + cf::num(i)] = "null";
    for (uint32_t i = 0; i < 8; ++i)
        places["lightEnable(" + cf::num(i)] = "0";
    // These calls have no place argument, so the key ends at the parenthesis.
    for (const char* call : {"setVertexShader(", "setPixelShader(", "setVertexDeclaration(", "setIndices("})
        places[call] = "null";
    // The three values are joined by ", " just as feed joins the arguments after the stream
    // number. Other streams have no entry until they are set.
    places["setStreamSource(0"] = "null, 0, 0";
    places["setMaterial("] = cf::material(gfx::Material{});
    return places;
}

// A call's name and its arguments split at top-level commas ("f(a, b(c, d)) -> OK").
struct Call {
    std::string name;
    std::vector<std::string> args;
    std::string result;
};

// Returns false for a line that is not a call with a result; out may then be partly filled.
bool parse(const std::string& line, Call& out)
{
    const size_t open = line.find('(');
    const size_t arrow = line.rfind(" -> ");
    if (open == std::string::npos || arrow == std::string::npos || arrow < open)
        return false;
    out.name = line.substr(0, open);
    out.result = line.substr(arrow + 4);
    // Searched backwards from the arrow, so a parenthesis inside the result is not taken for the
    // end of the arguments.
    const size_t close = line.rfind(')', arrow);
    if (close == std::string::npos || close < open)
        return false;
    out.args.clear();
    int depth = 0;
    std::string arg;
    for (size_t i = open + 1; i < close; ++i) {
        const char c = line[i];
        // Adds 1 at an opening bracket and takes 1 off at a closing one, so commas inside nested
        // values do not split: "a, b(c, d)" gives "a" and "b(c, d)".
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
    // "f()" gives no arguments, while an empty one after a comma is kept: "f(a, )" gives "a" and
    // "".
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
    // Differs from 0, which means a set call whose arguments are all value; feed ignores names
    // that get -1.
    return -1;
}

} // namespace

std::string DrawState::firstDifference(const DrawState& other) const
{
    if (draw != other.draw)
        return "draw " + draw + " / " + other.draw;
    auto a = places.begin();
    auto b = other.places.begin();
    // Walks both sorted maps together: the smaller key at the front is one the other map lacks.
    // Both sides advance only when key and value agree.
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
    // Plain values such as numbers or "null" are not in the map and come back unchanged.
    const auto found = objects_.find(value);
    return found == objects_.end() ? value : found->second;
}

void DrawStateTrace::feed(const std::string& line)
{
    Call call;
    if (!parse(line, call) || call.result.rfind("OK", 0) != 0)
        return;
    if (call.name == "factory.createDevice" || call.name == "reset") {
        // Replaces the whole map, so places without a default, such as a light, vanish too. Known
        // objects and stored draws stay.
        places_ = initialPlaces(line.find(" depth=none") == std::string::npos);
        return;
    }
    if (call.name.rfind("create", 0) == 0) {
        // The id is all that follows the first space of the result: "OK X7" stores the call's text
        // under "X7". An id used again takes the newer call.
        const size_t space = call.result.find(' ');
        if (space != std::string::npos)
            objects_[call.result.substr(space + 1)] = line.substr(0, line.rfind(" -> "));
        return;
    }
    if (call.name == "drawPrimitive" || call.name == "drawIndexedPrimitive") {
        // Stores a copy of the places, so later set calls do not change this draw.
        draws_.push_back({line, places_});
        return;
    }
    const int keys = placeArguments(call.name);
    if (keys < 0 || size_t(keys) > call.args.size())
        return;
    // For "setTexture(0, X7) -> OK" the place is "setTexture(0" and the value is the call that
    // made X7.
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
    // A moved-from vector has no promised content, so it is emptied before the next draws are
    // added.
    draws_.clear();
    return out;
}

} // namespace qm::test
