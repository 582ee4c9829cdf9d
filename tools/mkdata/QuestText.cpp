/*
 * Compiles quest text to a binary quest file. A reader takes the text a line at a time and hangs
 * each statement on the most recent thing it can belong to: events and objects on the last quest,
 * actions on the last object, cases on the last action, rules on the last case. The first bad line
 * stops the run with a message on stderr. After the last line the objects are sorted, then the
 * data is serialized in memory and copied to the output.
 */
#include "QuestText.h"

#include "core/stream/MemoryStream.h"
#include "game/KzQuestData.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace qm::mkdata {

namespace {

// Once a first non-blank exists, a last one does too, so only the all-blank case needs its own
// return. For the text [ a b ] the first is at 1, the last at 3 and the length is 3.
std::string_view trim(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Gives at least one part, even for an empty text, so a caller may use the first untested. Empty
// fields are kept: [a||b] gives a, an empty part and b.
std::vector<std::string> split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(trim(text.substr(start, end == std::string_view::npos ? end : end - start)));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

class QuestTextReader {
public:
    QuestTextReader(const std::string& input, KzQuestData& data) : input_(input), data_(data) {}

    bool line(int number, std::string_view text)
    {
        number_ = number;
        const size_t comment = text.find('#');
        const std::string_view body = trim(text.substr(0, comment));
        if (body.empty())
            return true;
        const size_t space = body.find_first_of(" \t");
        const std::string word(body.substr(0, space));
        const std::string rest(space == std::string_view::npos ? std::string_view() : trim(body.substr(space)));
        if (word == "quest")
            return quest(rest);
        if (word == "event")
            return event(rest);
        if (word == "object")
            return object(rest);
        if (word == "action")
            return action(rest);
        if (word == "case")
            return questCase(rest);
        if (word == "rule")
            return rule();
        if (word == "if")
            return condition(rest);
        if (word == "call")
            return call(rest);
        return fail("unknown statement '" + word + "'");
    }

    // Must wait until all lines are read: sorting can move actions, and the reader adds cases to
    // whichever is last.
    void finish()
    {
        for (QuestRecord& q : data_.quests)
            for (QuestObject& o : q.objects)
                o.sort();
    }

private:
    bool fail(const std::string& message)
    {
        std::fprintf(stderr, "%s:%d: %s\n", input_.c_str(), number_, message.c_str());
        return false;
    }

    // Refuses a name that fills the field, so at most fieldSize - 1 bytes pass, 127 for a field of
    // 128.
    bool name(const std::string& text, size_t fieldSize, const char* what)
    {
        if (text.empty())
            return fail(std::string(what) + " without a name");
        if (text.size() >= fieldSize)
            return fail(std::string(what) + " name longer than " + std::to_string(fieldSize - 1) + " characters");
        return true;
    }

    bool quest(const std::string& rest)
    {
        if (!name(rest, kQuestNameSize, "quest"))
            return false;
        data_.quests.push_back(QuestRecord{rest, {}, {}});
        // A call needs an event or case of the new quest first; the old target may also have moved
        // with the growing vector.
        calls_ = nullptr;
        return true;
    }

    QuestRecord* currentQuest()
    {
        if (data_.quests.empty())
            fail("no quest before this line");
        return data_.quests.empty() ? nullptr : &data_.quests.back();
    }

    bool event(const std::string& rest)
    {
        QuestRecord* q = currentQuest();
        if (!q || !name(rest, kQuestCallNameSize, "event"))
            return false;
        q->functions.push_back(QuestFunction{rest, {}});
        calls_ = &q->functions.back().calls;
        return true;
    }

    bool object(const std::string& rest)
    {
        QuestRecord* q = currentQuest();
        if (!q)
            return false;
        QuestObject entry;
        std::istringstream words(rest);
        for (std::string word; words >> word;) {
            if (!name(word, kQuestNameSize, "object"))
                return false;
            entry.names.push_back(word);
        }
        if (entry.names.empty())
            return fail("object without a name");
        q->objects.push_back(std::move(entry));
        calls_ = nullptr;
        return true;
    }

    bool action(const std::string& rest)
    {
        QuestRecord* q = currentQuest();
        // currentQuest has already reported a missing quest, so only the missing object needs a
        // message here.
        if (!q || q->objects.empty())
            return q ? fail("action outside an object") : false;
        if (!name(rest, kQuestCallNameSize, "action"))
            return false;
        q->objects.back().actions.push_back(QuestAction{rest, {}});
        calls_ = nullptr;
        return true;
    }

    QuestCase* currentCase()
    {
        QuestRecord* q = currentQuest();
        if (!q || q->objects.empty() || q->objects.back().actions.empty() ||
            q->objects.back().actions.back().cases.empty()) {
            if (q)
                fail("no case before this line");
            return nullptr;
        }
        return &q->objects.back().actions.back().cases.back();
    }

    bool questCase(const std::string& rest)
    {
        QuestRecord* q = currentQuest();
        if (!q || q->objects.empty() || q->objects.back().actions.empty())
            return q ? fail("case outside an action") : false;
        if (!name(rest, kQuestCallNameSize, "case"))
            return false;
        QuestAction& a = q->objects.back().actions.back();
        a.cases.push_back(QuestCase{rest, {}, {}});
        calls_ = &a.cases.back().calls;
        return true;
    }

    bool rule()
    {
        QuestCase* c = currentCase();
        if (!c)
            return false;
        c->lines.emplace_back();
        return true;
    }

    bool parseCall(const std::string& rest, QuestCall& out)
    {
        const std::vector<std::string> fields = split(rest, '|');
        // The first field is the name and up to three more are arguments: [Give|a||c] sets them to
        // a, empty and c.
        if (fields.size() > 4)
            return fail("more than three arguments");
        if (!name(fields[0], kQuestCallNameSize, "call"))
            return false;
        out.name = fields[0];
        for (size_t i = 1; i < fields.size(); ++i) {
            if (fields[i].size() > 0xffff)
                return fail("argument longer than 65535 bytes");
            out.args[i - 1] = fields[i];
        }
        return true;
    }

    // Conditions go to the last rule and not through calls_, so the if and call lines of a case
    // may be mixed.
    bool condition(const std::string& rest)
    {
        QuestCase* c = currentCase();
        if (!c)
            return false;
        if (c->lines.empty())
            return fail("condition before any rule");
        QuestCall call;
        if (!parseCall(rest, call))
            return false;
        c->lines.back().conditions.push_back(std::move(call));
        return true;
    }

    bool call(const std::string& rest)
    {
        if (!calls_)
            return fail("call outside an event or case");
        QuestCall c;
        if (!parseCall(rest, c))
            return false;
        calls_->push_back(std::move(c));
        return true;
    }

    const std::string& input_;
    KzQuestData& data_;
    // Call list of the last event or case. It points into nested vectors, so each statement that
    // adds a quest, event, object, action or case sets it anew or to null.
    std::vector<QuestCall>* calls_ = nullptr;
    int number_ = 0;
};

} // namespace

int quests(const std::string& text, const std::string& input, const std::string& output)
{
    KzQuestData data;
    QuestTextReader reader(input, data);
    std::istringstream lines(text);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        // Lines with CRLF ends keep the carriage return after getline, and trim strips only spaces
        // and tabs.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!reader.line(++number, line))
            return 1;
    }
    reader.finish();
    MemoryStream binary;
    if (data.write(binary) < 0) {
        std::fprintf(stderr, "%s: can't write quests\n", output.c_str());
        return 1;
    }
    // Opened only now, so a text that fails to read or serialize leaves an existing output file
    // untouched.
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
    return out ? 0 : 1;
}

} // namespace qm::mkdata
