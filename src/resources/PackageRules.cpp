/*
 * Turns the lines of a rules text into package definitions with their content rules, and fills
 * path slots from them. A line starting with '[' opens a definition, and the content lines after
 * it are added to that one, so line order matters. Parsing stops at the first bad line and keeps
 * nothing. Afterwards setPackagePaths takes one definition with its first rule and writes its
 * parts to the slots, replacing '#' and '$' on the way.
 */
#include "resources/PackageRules.h"

#include "core/log/Log.h"
#include "core/paths/AppPaths.h"

#include <algorithm>
#include <string_view>

namespace qm {
namespace {

constexpr size_t kSearchLimit = 1024; // how far a line is searched for ']' and '.'
constexpr size_t kArrowLast = 125;    // "->" must start at 1..125 of the extension text
constexpr size_t kSourceMarkLimit = 1022;

bool isBlank(char c) { return c == ' ' || c == '\t'; }

bool syntaxError(int32_t index, const std::string& line, const char* what)
{
    return Log::error("%i: Expected %s: \n--\n%s\n--\n", index, what, line.c_str());
}

// The limit applies to where the match starts: with 1024, a match at 1023 counts and one at 1024
// does not. npos is the largest size_t, so a text not found fails the same test.
size_t findWithin(std::string_view text, std::string_view what, size_t limit)
{
    const size_t at = text.find(what);
    return at < limit ? at : std::string_view::npos;
}

// The word before the extension's dot, back to a '+', a blank or the line's start.
// Only the kMaxField characters nearest the dot fit; each one beyond is logged.
std::string wordBefore(std::string_view text, size_t dot, size_t& start)
{
    start = dot;
    while (start > 0 && text[start - 1] != '+' && !isBlank(text[start - 1]))
        --start;
    const size_t length = dot - start;
    for (size_t extra = PackageRules::kMaxField; extra < length; ++extra)
        Log::error("Can't add string to start : Out of pre-allocated buffer size");
    // Only the returned word is cut. start still marks the beginning of the whole word, where the
    // caller goes on to count '+' signs.
    const size_t kept = length < PackageRules::kMaxField ? length : PackageRules::kMaxField;
    return std::string(text.substr(dot - kept, kept));
}

int32_t countBefore(std::string_view text, size_t at, char c)
{
    int32_t count = 0;
    while (at > 0 && text[at - 1] == c) {
        --at;
        ++count;
    }
    return count;
}

void splitExtension(std::string_view text, size_t dot, PackageContentRule& rule)
{
    size_t end = dot;
    while (end < text.size() && !isBlank(text[end]))
        ++end;
    // Only a blank or the end of the line closes the extension. ".txt->.bin >> src" gives ".txt"
    // as source and ".bin" as packed extension, both with their dot; without an arrow both get the
    // same text.
    const std::string_view extension = text.substr(dot, std::min(end - dot, PackageRules::kMaxField));
    const size_t arrow = extension.find("->");
    const bool split = arrow != std::string_view::npos && arrow >= 1 && arrow <= kArrowLast;
    rule.sourceExtension = std::string(split ? extension.substr(0, arrow) : extension);
    rule.packedExtension = std::string(split ? extension.substr(arrow + 2) : extension);
}

void splitSource(std::string_view source, PackageContentRule& rule)
{
    while (!source.empty() && isBlank(source.front()))
        source.remove_prefix(1);
    source = source.substr(0, PackageRules::kMaxLine);
    if (source.size() >= 2 && source.front() == '[' && source.back() == ']') {
        rule.flags |= PackageContentRule::kBracketed;
        source = source.substr(1, source.size() - 2);
    }
    while (!source.empty() && source.front() == '+') {
        source.remove_prefix(1);
        ++rule.sourcePlusCount;
    }
    rule.sourcePattern = std::string(source);
}

} // namespace

bool PackageRules::parse(const std::vector<std::string>& lines)
{
    definitions_.clear();
    for (size_t i = 0; i < lines.size(); ++i) {
        // A longer line is cut rather than read past its buffer.
        const std::string line = lines[i].substr(0, kMaxLine);
        if (!parseLine(int32_t(i), line)) {
            definitions_.clear();
            return false;
        }
    }
    return true;
}

bool PackageRules::parseLine(int32_t index, const std::string& line)
{
    // This also catches the empty line, so line[0] and text[0] below exist. A '#' marks a comment
    // only in the first column.
    if (line.find_first_not_of(" \t") == std::string::npos || line[0] == '#')
        return true;
    uint32_t flags = 0;
    std::string_view text = line;
    if (text[0] == '-') {
        flags |= PackageContentRule::kDebug;
        text = std::string_view(line).substr(1);
    }
    // A line of just '-' has left text empty by now, hence the test before text[0] here and below.
    if (!text.empty() && text[0] == '~') {
        flags |= PackageContentRule::kTilde;
        // Cut from the line, not the text: after "-~" the text still begins with '~'.
        text = std::string_view(line).substr(1);
    }
    if (text.empty() || text[0] != '[')
        return parseContent(index, line, text, flags);

    const size_t close = findWithin(text, "]", kSearchLimit);
    if (close == std::string_view::npos)
        return syntaxError(index, line, "symbol ']' at package definition end");
    PackageDefinition definition;
    // text starts with '[', so close is at least 1 and the subtraction cannot wrap. "[data#.pak]"
    // has close at 10 and yields the 9 characters between.
    definition.pattern = std::string(text.substr(1, std::min(close - 1, kMaxField)));
    definition.hasDollar = definition.pattern.find('$') != std::string::npos;
    definition.hasHash = definition.pattern.find('#') != std::string::npos;
    definitions_.push_back(std::move(definition));
    return true;
}

bool PackageRules::parseContent(int32_t index, const std::string& line, std::string_view text, uint32_t flags)
{
    if (definitions_.empty())
        return syntaxError(index, line, "package definition before content line");
    // The first dot of the line decides: "a.b.txt" gives the word "a" and the extension ".b.txt".
    const size_t dot = findWithin(text, ".", kSearchLimit);
    if (dot == std::string_view::npos)
        return syntaxError(index, line, "symbol '.' at package extension mask definition");
    PackageContentRule rule;
    rule.flags = flags;
    size_t wordStart = 0;
    // Must run before countBefore, which needs wordStart. In "+fonts.ttf >> src" the dot is at 6,
    // the word "fonts" starts at 1 and the plus count is 1.
    rule.word = wordBefore(text, dot, wordStart);
    rule.wordPlusCount = countBefore(text, wordStart, '+');
    splitExtension(text, dot, rule);
    const size_t mark = findWithin(text, ">>", kSourceMarkLimit);
    if (mark == std::string_view::npos)
        return syntaxError(index, line, "symbol '>>' at package source definition");
    splitSource(text.substr(mark + 2), rule);
    definitions_.back().rules.push_back(std::move(rule));
    return true;
}

// Goes over the pattern once, so a '#' or '$' inside an inserted value is not expanded again.
std::string PackageRules::expand(const std::string& pattern, const AppPaths& paths)
{
    std::string out;
    for (char c : pattern) {
        if (c == '#')
            out += paths.get(AppPaths::kPackageNumber);
        else if (c == '$')
            out += paths.get(AppPaths::kPackageLanguage);
        else
            out += c;
    }
    return out;
}

int32_t PackageRules::setPackagePaths(AppPaths& paths, size_t k) const
{
    if (k >= definitions_.size())
        return kNoDefinition;
    const PackageDefinition& definition = definitions_[k];
    if (definition.rules.empty())
        return kNoContent;
    // Only the first rule feeds the slots; its plus count is the result on success.
    const PackageContentRule& rule = definition.rules.front();
    const size_t slash = definition.pattern.find_last_of("\\/");
    // Split before expanding, so a slash within an inserted value does not move the cut. Either
    // kind of slash ends the folder part.
    const std::string fileName = slash == std::string::npos ? definition.pattern : definition.pattern.substr(slash + 1);
    // The number and language slots must be set before this call, since expand reads them here and
    // below.
    paths.setSlot(AppPaths::kPackagePattern, expand(definition.pattern, paths));
    const int toolFolder = (rule.flags & PackageContentRule::kBracketed) ? AppPaths::kDrive : AppPaths::kPackageFolder;
    paths.setSlot(AppPaths::kPackageToolFolder, std::string(paths.get(toolFolder)));
    paths.setSlot(AppPaths::kPackageSourceExtension, rule.sourceExtension);
    paths.setSlot(AppPaths::kPackagePackedExtension, rule.packedExtension);
    paths.setSlot(AppPaths::kPackageWord, rule.word);
    paths.setSlot(AppPaths::kPackageFileName, expand(fileName, paths));
    paths.setSlot(AppPaths::kPackageSourcePattern, expand(rule.sourcePattern, paths));
    return rule.wordPlusCount;
}

} // namespace qm
