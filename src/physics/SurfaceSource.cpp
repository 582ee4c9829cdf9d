#include "physics/SurfaceSource.h"

#include "core/file/TextLines.h"
#include "core/log/Log.h"
#include "physics/SurfaceRecord.h"

#include <charconv>
#include <string>

namespace qm {

namespace {

// Keys of lines 8 to 16, named in their messages.
constexpr const char* kLateKeys[] = {
    "spring_spring", "spring_damper", "spring_value", "Anysotropic", "dynamicFrictionV", "staticFrictionV",
    "dirOfAnysotropyX", "dirOfAnysotropyY", "dirOfAnysotropyZ",
};

// The messages of lines 1 to 7.
constexpr const char* kEarlyMessages[] = {
    "Can`t read surface name from line [%s]", "Can`t read dynamic friction from line [%s]",
    "Can`t read static friction from line [%s]", "Can`t restitution from line [%s]",
    "Can`t read restitution combine mode from line [%s]", "Can`t read friction combine mode from line [%s]",
    "Can`t read spring status from line [%s]",
};

std::string_view trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// A leading decimal number; the text after it is ignored, no number gives 0.
float leadingFloat(std::string_view text)
{
    float value = 0.0f;
    // from_chars accepts no leading plus sign and ignores the locale: "1.5abc" gives 1.5, while
    // "+1", "abc" and a number too large for a float give 0.
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    return result.ec == std::errc() ? value : 0.0f;
}

class SourceLines {
public:
    explicit SourceLines(std::string_view text) { splitTextLines(lines_, text, false); }

    bool empty() const { return lines_.lines.empty(); }

    // The value after the first "=" of line i; false, after the line's message, without one.
    bool value(size_t i, std::string_view& out) const
    {
        // A line past the end counts as empty, so it has no "=" and fails like a malformed one.
        const std::string line = i < lines_.lines.size() ? lines_.lines[i] : std::string();
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            return fail(i, line);
        // The view must point into the stored line, because the local copy is gone on return.
        out = trim(std::string_view(lines_.lines[i]).substr(equals + 1));
        return true;
    }

    bool number(size_t i, float& out) const
    {
        std::string_view text;
        if (!value(i, text))
            return false;
        out = leadingFloat(text);
        return true;
    }

    bool mode(size_t i, uint32_t& out) const
    {
        static constexpr const char* kModes[] = {"average", "min", "multiply", "max"};
        std::string_view text;
        if (!value(i, text))
            return false;
        for (uint32_t m = 0; m < 4; ++m) {
            if (text == kModes[m])
                out = m;
        }
        return true; // other words leave the mode as it was
    }

    bool flag(size_t i, bool& out) const
    {
        std::string_view text;
        if (!value(i, text))
            return false;
        // Only these exact lower-case words pass, so "True" or "1" fails, whereas mode lets
        // unknown words through.
        if (text != "true" && text != "false")
            return fail(i, lines_.lines[i]);
        out = text == "true";
        return true;
    }

private:
    bool fail(size_t i, const std::string& line) const
    {
        if (i >= 1 && i <= 7)
            return Log::error(kEarlyMessages[i - 1], line.c_str());
        return Log::error("Can`t read [%s] from line [%s]", kLateKeys[i - 8], line.c_str());
    }

    TextLines lines_;
};

bool parseSpring(const SourceLines& lines, SurfaceRecord& record)
{
    bool spring = false;
    if (!lines.flag(7, spring))
        return false;
    if (!spring)
        return true;
    record.flags |= SurfaceRecord::SPRING;
    return lines.number(8, record.spring) && lines.number(9, record.damper) && lines.number(10, record.targetValue);
}

bool parseAnisotropy(const SourceLines& lines, SurfaceRecord& record)
{
    bool anisotropic = false;
    if (!lines.flag(11, anisotropic) || !lines.number(12, record.dynamicFrictionV) ||
        !lines.number(13, record.staticFrictionV))
        return false;
    if (!anisotropic)
        return true;
    record.flags |= SurfaceRecord::ANISOTROPIC;
    phys::Vec3& dir = record.dirOfAnisotropy;
    return lines.number(14, dir.x) && lines.number(15, dir.y) && lines.number(16, dir.z);
}

} // namespace

bool parseSurfaceSource(std::string_view text, std::string_view fileName, SurfaceRecord& record)
{
    const SourceLines lines(text);
    if (lines.empty())
        return Log::error("Can`t import surface [%s]", std::string(fileName).c_str());
    std::string_view unused;
    return lines.value(1, unused) && lines.number(2, record.dynamicFriction) &&
           lines.number(3, record.staticFriction) && lines.number(4, record.restitution) &&
           lines.mode(5, record.restitutionCombineMode) && lines.mode(6, record.frictionCombineMode) &&
           parseSpring(lines, record) && parseAnisotropy(lines, record);
}

} // namespace qm
