/*
 * Compiles the text form of a dialog and serializes it through the engine's own data classes.
 * dialogs() hands the source to buildDialog(), which trims each line and feeds it to one
 * DialogBuilder; the builder grows the label list in place, so a phrase joins the last label and a
 * command the last phrase. Payload texts are compiled by the engine's payload objects, with a
 * folder lookup supplying animation facts and a temporary log collecting messages for the error
 * text. Line order therefore matters: label, phrase, then commands, and the first bad line stops
 * the build.
 */
#include "DialogText.h"

#include "NumberWord.h"

#include "animation/KzAnimData.h"
#include "core/log/Log.h"
#include "core/stream/MemoryStream.h"
#include "game/DialogCommand.h"
#include "game/KzDialogCommandDataAnimation.h"
#include "game/KzDialogData.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace qm::mkdata {

namespace {

// The facts of NAME.ani4 in the folder, read with the engine's reader.
AnimationLookup folderLookup(const std::string& folder)
{
    // The folder is captured by value, so the returned function does not depend on the caller's
    // string. A file that can't be opened and one the reader rejects both give nullopt.
    return [folder](const std::string& name) -> std::optional<AnimationFacts> {
        std::ifstream in(std::filesystem::path(folder) / (name + ".ani4"), std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream bytes;
        bytes << in.rdbuf();
        // Kept in a named string because str() returns a temporary, and the stream is given a bare
        // pointer that must stay valid through the read.
        const std::string content = bytes.str();
        MemoryStream stream(static_cast<const void*>(content.data()), int32_t(content.size()));
        KzAnimData data;
        if (data.read(stream) < 0)
            return std::nullopt;
        return AnimationFacts{data.frameCount, data.loops()};
    };
}

std::string trimmed(const std::string& line)
{
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    // A first non-blank exists here, so the search for the last one can't fail: "  skip\r" has
    // them at 2 and 5, which gives length 4.
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

// The rest of the line after the stream's position, without the blank before it.
std::string rest(std::istringstream& words)
{
    std::string text;
    std::getline(words, text);
    // If the words are already used up, getline leaves the text empty and the result is empty too.
    const size_t first = text.find_first_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first);
}

// The engine refuses a delay that is not finite or beyond ±1e6 s.
bool parseDelay(const std::string& word, float& out)
{
    const std::optional<float> value = dataNumber(word);
    if (value)
        out = *value;
    return value.has_value();
}

// Tries the word as a command name first, then as a decimal number below DC_TYPE_COUNT.
bool parseType(const std::string& word, uint32_t& out)
{
    out = dialogCommandType(word);
    if (out != DialogCommand::DC_INVALID)
        return true;
    // Digits alone keep signs out and stop std::stoul from throwing on a non-number; the limit of
    // two characters rules out overflow. "07" reads as 7, "007" is refused.
    if (word.empty() || word.find_first_not_of("0123456789") != std::string::npos || word.size() > 2)
        return false;
    out = uint32_t(std::stoul(word));
    return out < DialogCommand::DC_TYPE_COUNT;
}

// Chooses the payload class from the command type. Voice is the one type where the text matters:
// without text it gets no payload, while a type in the default branch gets a string payload even
// when the text is empty.
int32_t payloadKind(uint32_t type, const std::string& text)
{
    switch (type) {
    case DialogCommand::DC_INVALID:
        return DIALOG_DATA_NONE;
    case DialogCommand::DC_CAMERA:
        return DIALOG_DATA_CAMERA;
    case DialogCommand::DC_ANIM:
    case DialogCommand::DC_FACE:
        return DIALOG_DATA_ANIMATION;
    case DialogCommand::DC_VOICE:
        return text.empty() ? DIALOG_DATA_NONE : DIALOG_DATA_STRING;
    default:
        return DIALOG_DATA_STRING;
    }
}

// The log lines of the engine's compilers, for the error text.
std::string logged(const Log& log)
{
    std::string text;
    for (const LogRecord& record : log.records())
        text += "\n  " + record.text;
    return text;
}

// Holds the state that carries over from line to line: the animation folder in force, the label
// names already used and whether commands now go to the skip program. The dialog is held by
// reference and must outlive the builder.
class DialogBuilder {
public:
    DialogBuilder(const std::string& folder, KzDialogData& out) : folder_(folder), out_(out) {}

    bool line(const std::string& text, std::string& error);

private:
    bool label(std::istringstream& words, std::string& error);
    bool phrase(std::istringstream& words, std::string& error);
    bool command(const std::string& typeWord, std::istringstream& words, std::string& error);
    bool payload(DialogCommand& command, const std::string& text, std::string& error);

    std::string folder_;
    KzDialogData& out_;
    std::set<std::string> labelNames_;
    bool inSkip_ = false;
};

bool DialogBuilder::line(const std::string& text, std::string& error)
{
    std::istringstream words(text);
    std::string word;
    words >> word;
    if (word == "animations") {
        const std::string where = rest(words);
        // A relative folder is appended to the one in force and an absolute one replaces it, as
        // the path operator does. Commands already built keep the lookup they were given.
        folder_ = (std::filesystem::path(folder_) / where).string();
        return !where.empty() || (error = "animations needs a folder", false);
    }
    if (word == "label")
        return label(words, error);
    if (word == "phrase")
        return phrase(words, error);
    if (word == "skip") {
        if (out_.labels.empty() || out_.labels.back().phrases.empty())
            return error = "skip outside a phrase", false;
        inSkip_ = true;
        return true;
    }
    return command(word, words, error);
}

// Leaves inSkip_ alone: the new label has no phrase, so skip and commands are refused until a
// phrase line, which clears the flag.
bool DialogBuilder::label(std::istringstream& words, std::string& error)
{
    std::string name;
    if (!(words >> name))
        return error = "label needs a name", false;
    if (name.size() > DialogCommand::kNameMax)
        return error = "label name over 127 characters", false;
    if (!labelNames_.insert(name).second)
        return error = "label [" + name + "] repeated", false;
    out_.labels.emplace_back().name = name;
    return true;
}

bool DialogBuilder::phrase(std::istringstream& words, std::string& error)
{
    if (out_.labels.empty())
        return error = "phrase outside a label", false;
    // Filled in locally and appended after the last check, so a refused line adds no half-made
    // phrase. Without a DELAY word the default of DialogPhrase stays.
    DialogPhrase made;
    std::string delay;
    if (!(words >> made.name))
        return error = "phrase needs a name", false;
    if (made.name.size() > DialogCommand::kNameMax)
        return error = "phrase name over 127 characters", false;
    if (words >> delay && !parseDelay(delay, made.delay))
        return error = "bad phrase delay [" + delay + "]", false;
    out_.labels.back().phrases.push_back(std::move(made));
    inSkip_ = false;
    return true;
}

bool DialogBuilder::command(const std::string& typeWord, std::istringstream& words, std::string& error)
{
    if (out_.labels.empty() || out_.labels.back().phrases.empty())
        return error = "command outside a phrase", false;
    DialogCommand made;
    std::string delay, object;
    if (!parseType(typeWord, made.type))
        return error = "unknown command [" + typeWord + "]", false;
    if (!(words >> delay >> object) || !parseDelay(delay, made.delay))
        return error = "a command needs a delay and an object (- for none)", false;
    made.object = object == "-" ? "" : object;
    if (made.object.size() > DialogCommand::kNameMax)
        return error = "object name over 127 characters", false;
    // The stream now stands just after the object, so rest() yields the payload text with its
    // inner blanks kept.
    if (!payload(made, rest(words), error))
        return false;
    DialogPhrase& phrase = out_.labels.back().phrases.back();
    (inSkip_ ? phrase.skip : phrase.commands).push_back(std::move(made));
    return true;
}

bool DialogBuilder::payload(DialogCommand& command, const std::string& text, std::string& error)
{
    const int32_t kind = payloadKind(command.type, text);
    if (kind == DIALOG_DATA_NONE)
        return true;
    command.data = KzDialogCommandData::create(kind);
    // The cast relies on create() returning the animation class for this kind. The lookup must be
    // in place before setFromText(), which does the compiling.
    if (kind == DIALOG_DATA_ANIMATION)
        static_cast<KzDialogCommandDataAnimation&>(*command.data).setLookup(folderLookup(folder_));
    Log log;
    // The current log is a pointer to a local object, so it has to be cleared again before this
    // method returns on either path.
    Log::setCurrent(&log);
    const bool made = command.data->setFromText(text);
    Log::setCurrent(nullptr);
    if (!made)
        return error = std::string("bad ") + dialogCommandName(command.type) + " text [" + text + "]" + logged(log), false;
    return true;
}

} // namespace

// On failure `out` keeps what the earlier lines added, so the caller should discard it.
bool buildDialog(const std::string& text, const std::string& folder, KzDialogData& out, std::string& error)
{
    DialogBuilder builder(folder, out);
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        line = trimmed(line);
        // Trimming comes first, so an indented # also starts a comment. A # further on is ordinary
        // text, which lets "phrase #end" through. Skipped lines still count in the number.
        if (line.empty() || line[0] == '#')
            continue;
        if (!builder.line(line, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

int dialogs(const std::string& text, const std::string& input, const std::string& output)
{
    KzDialogData data;
    std::string error;
    const std::string folder = std::filesystem::path(input).parent_path().string();
    const bool built = buildDialog(text, folder.empty() ? "." : folder, data, error);
    MemoryStream file;
    // A failed build skips the write. The objects are released afterwards in both cases, since the
    // write needs the payloads and a failed build may have made some already.
    const bool written = built && data.write(file) >= 0;
    data.releaseObjects();
    if (!built) {
        std::fprintf(stderr, "%s: %s\n", input.c_str(), error.c_str());
        return 1;
    }
    if (!written) {
        std::fprintf(stderr, "%s: can't write the dialog\n", output.c_str());
        return 1;
    }
    // Opened, and so truncated, once the whole dialog is in memory: a source that doesn't compile
    // leaves an existing output file untouched.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return out ? 0 : 1;
}

} // namespace qm::mkdata
