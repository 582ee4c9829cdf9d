/*
 * Expands a template in one pass over its lines, keeping a stack with one Level for each open #if.
 * A line is written only while the innermost level is active, and a level can be active only if
 * the one around it is. Evaluator decides the conditions and substitute fills in the braces, both
 * looking names up in the caller's definitions, which are only read. Their errors come back as a
 * plain message, to which expand adds the line number.
 */
#include "TemplatePreprocessor.h"

#include "render/shader/ShaderDefineList.h"

#include <charconv>
#include <vector>

namespace qm {

namespace {

// Dropping '\r' as well lets templates with Windows line ends work.
std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Gives trimmed views into s, which must outlive them. There is at least one part, and empty parts
// are kept: "A || B" gives "A" and "B", while "A ||" gives "A" and "". Used on lines too, so
// directives may be indented.
std::vector<std::string_view> splitOn(std::string_view s, std::string_view separator)
{
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (size_t at; (at = s.find(separator, start)) != std::string_view::npos; start = at + separator.size())
        parts.push_back(trim(s.substr(start, at - start)));
    parts.push_back(trim(s.substr(start)));
    return parts;
}

class Evaluator {
public:
    explicit Evaluator(const ShaderDefineList& defines) : defines_(defines) {}

    // Splits on "||" first and "&&" second, which makes "&&" bind tighter: "A && B || !C" is true
    // when both A and B hold or C does not. Evaluation does not stop early, so a malformed term is
    // reported even when the result is already decided.
    bool condition(std::string_view text, bool& out, std::string& error) const
    {
        out = false;
        for (std::string_view alternative : splitOn(text, "||")) {
            bool all = true;
            for (std::string_view term : splitOn(alternative, "&&")) {
                bool value = false;
                if (!this->term(term, value, error))
                    return false;
                all = all && value;
            }
            out = out || all;
        }
        return true;
    }

private:
    // An undefined name gives 0 and one defined without a value gives 1. A value that does not
    // start with a number gives 0, because from_chars then leaves v alone.
    int64_t valueOf(std::string_view name, bool& defined) const
    {
        const ShaderDefineList::Define* d = defines_.find(name);
        defined = d != nullptr;
        if (!d || !d->hasValue)
            return defined ? 1 : 0;
        int64_t v = 0;
        std::from_chars(d->value.data(), d->value.data() + d->value.size(), v);
        return v;
    }

    bool term(std::string_view text, bool& out, std::string& error) const
    {
        // The two-character operators must come first. Otherwise "A<=3" would be split at "<",
        // leaving "=3", which is not a number.
        static const char* kOps[] = {"==", "!=", "<=", ">=", "<", ">"};
        for (const char* op : kOps) {
            const size_t at = text.find(op);
            if (at == std::string_view::npos)
                continue;
            const std::string_view name = trim(text.substr(0, at));
            const std::string_view number = trim(text.substr(at + std::string_view(op).size()));
            int64_t wanted = 0;
            auto r = std::from_chars(number.data(), number.data() + number.size(), wanted);
            // The number must fill the whole right side: "3x" and "0x10" are refused because
            // parsing stops at the "x".
            if (name.empty() || r.ec != std::errc{} || r.ptr != number.data() + number.size()) {
                error = "bad condition term '" + std::string(text) + "'";
                return false;
            }
            bool defined = false;
            const int64_t v = valueOf(name, defined);
            const std::string_view o(op);
            out = o == "==" ? v == wanted : o == "!=" ? v != wanted : o == "<=" ? v <= wanted
                : o == ">=" ? v >= wanted : o == "<" ? v < wanted : v > wanted;
            return true;
        }
        const bool negate = !text.empty() && text.front() == '!';
        const std::string_view name = trim(negate ? text.substr(1) : text);
        if (name.empty()) {
            error = "empty condition term";
            return false;
        }
        bool defined = false;
        // Comparing with negate flips the result only for "!NAME": a value of 0 gives false, and
        // false != true is true.
        out = (valueOf(name, defined) != 0) != negate;
        return true;
    }

    const ShaderDefineList& defines_;
};

// State of one open #if. parentActive is fixed when the #if is met and keeps every branch off
// inside a dropped region; sawElse makes a later #elif or #else an error.
struct Level {
    bool parentActive;
    bool taken; // some branch of this #if was kept
    bool active;
    bool sawElse;
};

// Appends the line to out with each "{NAME}" replaced: "def c{N}" with N defined as 4 becomes "def
// c4". The name is looked up exactly as written, spaces included. An inserted value is not scanned
// again, and on failure out keeps the part already written.
bool substitute(std::string_view line, const ShaderDefineList& defines, std::string& out, std::string& error)
{
    size_t start = 0;
    for (size_t open; (open = line.find('{', start)) != std::string_view::npos;) {
        const size_t close = line.find('}', open);
        if (close == std::string_view::npos) {
            error = "unclosed '{'";
            return false;
        }
        out.append(line.substr(start, open - start));
        const std::string_view name = line.substr(open + 1, close - open - 1);
        const ShaderDefineList::Define* d = defines.find(name);
        if (!d || !d->hasValue) {
            error = "no value for {" + std::string(name) + "}";
            return false;
        }
        out += d->value;
        start = close + 1;
    }
    out.append(line.substr(start));
    return true;
}

} // namespace

bool TemplatePreprocessor::expand(std::string_view text, const ShaderDefineList& defines, std::string& out,
                                  std::string& error)
{
    const Evaluator evaluator(defines);
    std::vector<Level> levels;
    int lineNumber = 0;
    auto fail = [&](const std::string& message) {
        error = "line " + std::to_string(lineNumber) + ": " + message;
        return false;
    };
    out.clear();
    for (std::string_view line : splitOn(text, "\n")) {
        ++lineNumber;
        // Taken before the line is handled, so for an #if this is the state of the region around
        // it.
        const bool active = levels.empty() || levels.back().active;
        std::string message;
        if (line.starts_with("#if ") || line.starts_with("#elif ")) {
            const bool isIf = line.starts_with("#if ");
            bool value = false;
            // Conditions are evaluated in dropped regions too, so a syntax error there still fails
            // the expansion.
            if (!evaluator.condition(line.substr(isIf ? 4 : 6), value, message))
                return fail(message);
            if (isIf) {
                levels.push_back({active, active && value, active && value, false});
            } else {
                if (levels.empty() || levels.back().sawElse)
                    return fail("#elif without #if");
                Level& l = levels.back();
                // At most one branch is kept. With A and B both 1, "#if A" sets taken, so "#elif
                // B" and "#else" stay off; with A 0 and B 1, the #elif becomes active and sets
                // taken for the #else.
                l.active = l.parentActive && !l.taken && value;
                l.taken = l.taken || l.active;
            }
        } else if (line == "#else") {
            if (levels.empty() || levels.back().sawElse)
                return fail("#else without #if");
            Level& l = levels.back();
            l.active = l.parentActive && !l.taken;
            l.taken = true;
            l.sawElse = true;
        } else if (line == "#endif") {
            if (levels.empty())
                return fail("#endif without #if");
            levels.pop_back();
        } else if (line.starts_with("#")) {
            // Reached in dropped regions as well, and by a directive with text after it, such as
            // "#endif ; done", since #else and #endif must stand alone.
            return fail("unknown directive '" + std::string(line) + "'");
        } else if (active && !line.empty() && !line.starts_with(";")) {
            if (!substitute(line, defines, out, message))
                return fail(message);
            out += '\n';
        }
    }
    if (!levels.empty())
        return fail("#if without #endif");
    return true;
}

} // namespace qm
