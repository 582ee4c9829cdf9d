/*
 * Fills a KzParticleData from keyword lines. buildEffect() sets the defaults, strips comments,
 * splits each line into a keyword and its words and passes it to one Parser, which stops at the
 * first error. The parser's state is the layer list itself: while it is empty a line sets a
 * property of the whole effect, and after the first layer line it sets one of the newest layer.
 * Layer keywords go through emitter() and fall through to appearance(), which reports those nobody
 * knows. After each property line the engine's range checks run, so that an error can name the
 * line that caused it.
 */
#include "EffectText.h"

#include <functional>
#include <map>
#include <sstream>
#include <vector>

#include "scene/particle/KzParticleData.h"

namespace qm::mkdata {

namespace {

// One source line with its comment removed; `words` holds what follows the keyword, so value 0 is
// the word right after it.
struct Line {
    int number = 0;
    std::string keyword;
    std::vector<std::string> words;
};

// Works on one line at a time, kept in line_ so that the helpers can reach its words and number.
// The effect and the error text are references to the caller's objects and must outlive the
// parser.
class Parser {
public:
    Parser(KzParticleData& effect, std::string& error) : effect_(effect), error_(error) {}
    bool line(const Line& line);

private:
    bool fail(const std::string& what)
    {
        error_ = "line " + std::to_string(line_.number) + ": " + what;
        return false;
    }
    // Both limits are inclusive. Callers use it before touching words by index, because number()
    // and curve() do no bounds check of their own.
    bool count(size_t least, size_t most)
    {
        return line_.words.size() >= least && line_.words.size() <= most ? true
            : fail("wrong number of values for " + line_.keyword);
    }
    bool number(size_t i, double& out);
    bool numbers(size_t least, size_t most, std::vector<double>& out);
    bool floats(size_t n, std::array<float, 3>& out);
    // "V" for a constant curve, "A:B" for a straight line from A to B.
    bool curve(size_t i, ParticleCurve& out);
    // One or two curve words: the two bounds (one word sets both).
    bool bounds(ParticleCurveTriple& out);
    ParticleLayerData* layer();
    bool global();
    bool emitter();
    bool appearance();

    KzParticleData& effect_;
    std::string& error_;
    Line line_;
};

bool Parser::number(size_t i, double& out)
{
    // The stream must be at its end after the read, so a word with a tail such as "12x" is refused
    // rather than read as 12.
    std::istringstream in(line_.words[i]);
    if (!(in >> out) || !in.eof())
        return fail("not a number: " + line_.words[i]);
    return true;
}

bool Parser::numbers(size_t least, size_t most, std::vector<double>& out)
{
    if (!count(least, most))
        return false;
    out.resize(line_.words.size());
    for (size_t i = 0; i < out.size(); ++i)
        if (!number(i, out[i]))
            return false;
    return true;
}

// Takes exactly n values, and n may be at most 3, the size of the array.
bool Parser::floats(size_t n, std::array<float, 3>& out)
{
    std::vector<double> v;
    if (!numbers(n, n, v))
        return false;
    for (size_t i = 0; i < n; ++i)
        out[i] = float(v[i]);
    return true;
}

bool Parser::curve(size_t i, ParticleCurve& out)
{
    const std::string& word = line_.words[i];
    const size_t colon = word.find(':');
    double a = 0.0, b = 0.0;
    // Without a colon, find() gives npos and substr() returns the whole word; b then stays equal
    // to a and the curve is constant. "5:" is refused because its second half is empty.
    std::istringstream first(word.substr(0, colon));
    if (!(first >> a) || !first.eof())
        return fail("not a curve: " + word);
    b = a;
    if (colon != std::string::npos) {
        std::istringstream second(word.substr(colon + 1));
        if (!(second >> b) || !second.eof())
            return fail("not a curve: " + word);
    }
    // Dividing by kSamples - 1 puts both ends on the curve: for "2:4" the first sample is 2 and
    // the last, where k equals the divisor, is 2 + 2 = 4.
    for (int32_t k = 0; k < ParticleCurve::kSamples; ++k)
        out.samples[size_t(k)] = a + (b - a) * k / double(ParticleCurve::kSamples - 1);
    return true;
}

bool Parser::bounds(ParticleCurveTriple& out)
{
    if (!count(1, 2) || !curve(0, out[0]))
        return false;
    // With one word the first bound is copied into the second. Nothing beyond out[0] and out[1] is
    // written.
    return line_.words.size() == 1 ? (out[1] = out[0], true) : curve(1, out[1]);
}

// The pointer refers to an element of the layer vector, so it goes stale when another layer is
// appended; fetch it anew for each line.
ParticleLayerData* Parser::layer()
{
    if (effect_.layers.empty()) {
        fail(line_.keyword + " before the first layer");
        return nullptr;
    }
    return &effect_.layers.back();
}

// Supplies the values a layer has before its own lines change them: a looping cycle of 1, lifetime
// and size 1, and size, colour and alpha curves constant at 1.
ParticleLayerData newLayer(const std::string& name)
{
    ParticleLayerData l;
    l.emitter.name = name;
    l.emitter.cycleDuration = 1.0f;
    l.emitter.loop = 1;
    l.emitter.lifetime[0].fill(1.0);
    l.emitter.lifetime[1].fill(1.0);
    // The same ramp that the line "emission 0:10" would give, copied to both bounds below.
    for (int32_t k = 0; k < ParticleCurve::kSamples; ++k)
        l.emitter.emission[0].samples[size_t(k)] = 10.0 * k / double(ParticleCurve::kSamples - 1);
    l.emitter.emission[1] = l.emitter.emission[0];
    l.emitter.size[0].fill(1.0);
    l.emitter.size[1].fill(1.0);
    // Rotation and SpeedStretch are missing from this list, so they stay as the motion block
    // creates them.
    for (auto c : {ParticleMotionBlock::Size, ParticleMotionBlock::Red, ParticleMotionBlock::Green,
                   ParticleMotionBlock::Blue, ParticleMotionBlock::Alpha})
        l.motion.curves[size_t(c)].fill(1.0);
    l.layout.frameHeight = 1.0f;
    l.layout.columnWidth = 1.0f;
    l.materialParameters = {0.01f, 0.01f, 0.01f, 1.0f};
    l.thirdStateWord = 6;
    return l;
}

// Handles the lines before the first layer. Once a layer exists, line() no longer comes here, and
// a keyword known only to this method is reported as unknown.
bool Parser::global()
{
    std::vector<double> v;
    const std::string& k = line_.keyword;
    if (k == "name" || k == "sound") {
        if (!count(1, 1))
            return false;
        // The text is a single word, so it can't contain blanks; its length is counted in bytes.
        if (line_.words[0].size() > KzParticleData::kMaxTextLength)
            return fail(k + " longer than 127 characters");
        (k == "name" ? effect_.name : effect_.sound) = line_.words[0];
        return true;
    }
    // The && makes the assignment wait for the count check, so "worldspace 1" is refused without
    // setting the flag.
    if (k == "worldspace")
        return count(0, 0) && (effect_.worldSpace = 1, true);
    if (k == "killbox") {
        if (!numbers(6, 6, v))
            return false;
        // Giving a box also switches its mode on. The first three values are the minimum corner
        // and the last three the maximum: "killbox -1 -2 -3 4 5 6" runs from -1 to 4 on the first
        // axis.
        effect_.killBoxMode = 1;
        for (size_t i = 0; i < 3; ++i) {
            effect_.killBoxMin[i] = float(v[i]);
            effect_.killBoxMax[i] = float(v[i + 3]);
        }
        return true;
    }
    // Each setter casts the parsed double to the type of its field, and an integer field drops the
    // fraction: "order 2.7" stores 2.
    static const std::map<std::string, std::function<void(KzParticleData&, double)>> kValues = {
        {"mode", [](KzParticleData& e, double x) { e.mode = uint32_t(x); }},
        {"max", [](KzParticleData& e, double x) { e.maxParticles = int32_t(x); }},
        {"replace", [](KzParticleData& e, double x) { e.replaceMethod = int32_t(x); }},
        {"timescale", [](KzParticleData& e, double x) { e.timeScale = float(x); }},
        {"order", [](KzParticleData& e, double x) { e.renderOrder = int32_t(x); }},
        {"detail", [](KzParticleData& e, double x) { e.minimumDetail = int32_t(x); }},
        {"scale", [](KzParticleData& e, double x) { e.scale = float(x); }},
    };
    const auto set = kValues.find(k);
    // Looked up before the values are parsed, so a misspelt keyword is reported as such and not as
    // a wrong number of values.
    if (set == kValues.end())
        return fail("unknown keyword " + k);
    if (!numbers(1, 1, v))
        return false;
    if (k == "timescale" && !KzParticleData::timeScaleValid(float(v[0])))
        return fail("time scale out of range");
    // Compared as a double, before the setter casts it to int32_t, since a value too large for
    // that type has no defined result. The scale is checked later, in line().
    if (k == "max" && !(v[0] >= 0.0 && v[0] <= KzParticleData::kMaxParticles))
        return fail("max particles out of range (0.." + std::to_string(KzParticleData::kMaxParticles) + ")");
    set->second(effect_, v[0]);
    return true;
}

// Handles lines after a layer line: shape and timing first, then the table of curve pairs, and
// what is left goes to appearance().
bool Parser::emitter()
{
    ParticleLayerData* l = layer();
    if (!l)
        return false;
    ParticleEmitterBlock& e = l->emitter;
    const std::string& k = line_.keyword;
    std::vector<double> v;
    if (k == "box") {
        if (!numbers(6, 6, v))
            return false;
        e.shape = ParticleEmitterBlock::Box;
        for (size_t i = 0; i < 3; ++i) {
            e.boxMin[i] = float(v[i]);
            e.boxMax[i] = float(v[i + 3]);
        }
        return true;
    }
    if (k == "sphere") {
        if (!numbers(2, 2, v))
            return false;
        e.shape = ParticleEmitterBlock::Sphere;
        e.innerRadius = float(v[0]);
        e.outerRadius = float(v[1]);
        return true;
    }
    // One curve for each axis. The chain stops at the first bad word, so the message names that
    // word.
    if (k == "velocity")
        return count(3, 3) && curve(0, e.velocity[0]) && curve(1, e.velocity[1]) && curve(2, e.velocity[2]);
    if (k == "cycle") {
        if (!numbers(1, 2, v))
            return false;
        if (!(v[0] > 0.0))
            return fail("cycle duration must be positive");
        e.cycleDuration = float(v[0]);
        // An omitted variation is set to 0, so a second cycle line doesn't inherit the variation
        // of an earlier one.
        e.cycleVariation = v.size() > 1 ? float(v[1]) : 0.0f;
        return true;
    }
    if (k == "once")
        return count(0, 0) && (e.loop = 0, true);
    // Pointers to members let the five keywords share one path: the entry picks the field of the
    // emitter that bounds() fills.
    static const std::map<std::string, ParticleCurveTriple ParticleEmitterBlock::*> kBounds = {
        {"speed", &ParticleEmitterBlock::randomSpeed}, {"lifetime", &ParticleEmitterBlock::lifetime},
        {"emission", &ParticleEmitterBlock::emission}, {"size", &ParticleEmitterBlock::size},
        {"rotation", &ParticleEmitterBlock::rotation},
    };
    if (const auto b = kBounds.find(k); b != kBounds.end()) {
        if (!bounds(e.*(b->second)))
            return false;
        // outOfRange() gives null when the block is within limits, otherwise a text that names the
        // offending part for the message.
        const char* what = e.outOfRange();
        return !what || fail(std::string(what) + " out of range");
    }
    if (k == "offset")
        return floats(3, e.offset);
    if (k == "jitter")
        return floats(3, e.jitter);
    return appearance();
}

bool Parser::appearance()
{
    // Dereferenced without a test because emitter(), the sole caller, has already returned if
    // there was no layer.
    ParticleLayerData& l = *layer();
    const std::string& k = line_.keyword;
    std::vector<double> v;
    if (k == "texture") {
        if (!count(1, 1))
            return false;
        l.material.handles[MaterialDesc::Diffuse].init(line_.words[0].c_str(), TextureHandle::kFlat, 0, 0, 0);
        return true;
    }
    if (k == "particle") {
        static const std::map<std::string, ParticleMotionBlock::Curve> kCurves = {
            {"size", ParticleMotionBlock::Size}, {"rotation", ParticleMotionBlock::Rotation},
            {"red", ParticleMotionBlock::Red}, {"green", ParticleMotionBlock::Green},
            {"blue", ParticleMotionBlock::Blue}, {"alpha", ParticleMotionBlock::Alpha},
            {"stretch", ParticleMotionBlock::SpeedStretch},
        };
        if (!count(2, 2))
            return false;
        const auto c = kCurves.find(line_.words[0]);
        if (c == kCurves.end())
            return fail("unknown particle curve " + line_.words[0]);
        // The stretch curve has its own switch in the motion block, which must be set together
        // with the samples.
        if (c->second == ParticleMotionBlock::SpeedStretch)
            l.motion.speedStretch = 1;
        // Word 0 is the curve's name, so the values are in word 1: "particle alpha 1:0" fills the
        // alpha samples from 1 down to 0.
        return curve(1, l.motion.curves[size_t(c->second)]);
    }
    if (k == "gravity" || k == "drag" || k == "quad" || k == "billboard" || k == "blend") {
        // These keywords take one value, except that drag accepts a second for its mode. "drag
        // 0.5" sets mode 0 and "drag 0.5 1" sets mode 1.
        if (!numbers(1, k == "drag" ? 2 : 1, v))
            return false;
        if (k == "gravity")
            l.motion.gravity = float(v[0]);
        else if (k == "drag")
            l.motion.drag = float(v[0]), l.motion.dragMode = v.size() > 1 ? int32_t(v[1]) : 0;
        else if (k == "quad")
            l.layout.quadKind = int32_t(v[0]);
        else if (k == "billboard")
            l.layout.billboardOffset = float(v[0]);
        else
            l.blendMode = uint32_t(v[0]);
        return true;
    }
    if (k == "material") {
        if (!numbers(4, 4, v))
            return false;
        for (size_t i = 0; i < 4; ++i)
            l.materialParameters[i] = float(v[i]);
        return true;
    }
    if (k == "frames") {
        if (!numbers(2, 5, v))
            return false;
        l.layout.frameCount = int32_t(v[0]);
        l.layout.frameHeight = float(v[1]);
        l.motion.frameMode = v.size() > 2 ? int32_t(v[2]) : 0;
        l.motion.animationSpeedMin = v.size() > 3 ? float(v[3]) : 0.0f;
        // Must follow the line above, whose result is the fallback: "frames 4 0.25 1 10" gives a
        // minimum and maximum of 10, and "frames 4 0.25" leaves both at 0.
        l.motion.animationSpeedMax = v.size() > 4 ? float(v[4]) : l.motion.animationSpeedMin;
        return true;
    }
    if (k == "columns") {
        if (!numbers(2, 2, v))
            return false;
        l.layout.columnCount = int32_t(v[0]);
        l.layout.columnWidth = float(v[1]);
        return true;
    }
    return fail("unknown keyword " + k);
}

bool Parser::line(const Line& line)
{
    // Stored first, because count(), fail() and the keyword methods read line_ and not the
    // parameter.
    line_ = line;
    if (line.keyword == "layer") {
        if (!count(1, 1))
            return false;
        if (line.words[0].size() > KzParticleData::kMaxTextLength)
            return fail("layer name longer than 127 characters");
        // From here on the layer list is no longer empty, which moves the parser from global() to
        // emitter() for the lines that follow.
        effect_.layers.push_back(newLayer(line.words[0]));
        return true;
    }
    if (!(effect_.layers.empty() ? global() : emitter()))
        return false;
    // Whatever the line set is checked as the engine checks it, so the line is named.
    if (!effect_.killBoxAndScaleWithin())
        return fail("kill box or scale out of range");
    const char* what = effect_.layers.empty() ? nullptr : effect_.layers.back().outOfRange();
    return !what || fail(std::string(what) + " out of range");
}

} // namespace

// Expects an effect without layers, since an existing one would make the first lines count as
// layer properties. After a failure the effect holds what was set up to the refused line.
bool buildEffect(const std::string& text, KzParticleData& effect, std::string& error)
{
    effect.mode = KzParticleData::Emitters;
    effect.maxParticles = 100;
    effect.timeScale = 1.0f;
    effect.scale = 1.0f;
    Parser parser(effect, error);
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        // A # cuts the line wherever it stands, so no name or texture can contain one. Without a
        // #, find() gives npos and the whole line stays.
        raw = raw.substr(0, raw.find('#'));
        std::istringstream words(raw);
        Line line;
        line.number = number;
        if (!(words >> line.keyword))
            continue;
        for (std::string w; words >> w;)
            line.words.push_back(w);
        if (!parser.line(line))
            return false;
    }
    return true;
}

} // namespace qm::mkdata
