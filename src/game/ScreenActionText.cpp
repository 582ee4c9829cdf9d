/*
 * Turns the text form of screen actions into screens and layers. readAll takes one "screen" at a
 * time and hands its layers to readActions, which goes down through readAction to readRow for the
 * mask. Fields pass through value() into one shared buffer, so a text must be copied or converted
 * before the next field is read. The end of the text is met either between screens or while
 * looking for a layer, and ended_ carries the second case back to readAll.
 */
#include "game/ScreenActionText.h"

#include "core/file/ValidData.h"
#include "core/text/FixedText.h"
#include "game/KzSceneActionData.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace qm {

namespace {

constexpr int32_t kValueSize = 2048;

class ActionTextReader {
public:
    ActionTextReader(DataStream& stream, std::string_view fileName) : stream_(stream), fileName_(fileName) {}

    bool readAll(KzSceneActionData& out);

private:
    int32_t value(std::string_view key, std::string_view stop = {});
    bool number(std::string_view key, int32_t& out);
    bool fraction(std::string_view key, float& out);
    // Reads the actions of one screen; stops at the next "screen" line or the end.
    bool readActions(ActionScreen& screen);
    bool readAction(ScreenAction& action);
    bool readRow(ScreenAction& action, int32_t row);

    DataStream& stream_;
    std::string_view fileName_;
    // The parentheses make kValueSize a length; in braces it would be taken as an element.
    std::vector<char> buffer_ = std::vector<char>(kValueSize);
    bool ended_ = false;
};

int32_t ActionTextReader::value(std::string_view key, std::string_view stop)
{
    return readValidData(stream_, key, stop, nullptr, buffer_.data(), kValueSize, fileName_, true);
}

bool ActionTextReader::number(std::string_view key, int32_t& out)
{
    if (value(key) != VALID_DATA_OK)
        return false;
    // Stops at the first character that is not part of the number, so "12abc" gives 12 and text
    // without digits gives 0; neither counts as a failure.
    out = int32_t(std::strtol(buffer_.data(), nullptr, 10));
    return true;
}

bool ActionTextReader::fraction(std::string_view key, float& out)
{
    if (value(key) != VALID_DATA_OK)
        return false;
    out = std::strtof(buffer_.data(), nullptr);
    return true;
}

bool ActionTextReader::readAll(KzSceneActionData& out)
{
    out.screens.clear();
    while (!ended_) {
        const int32_t result = value("screen");
        // Ending where a screen could start is normal, so text without screens succeeds with an
        // empty list.
        if (result == VALID_DATA_END)
            return true;
        if (result != VALID_DATA_OK)
            return false;
        ActionScreen screen;
        screen.name = fixedText(buffer_.data());
        if (!readActions(screen))
            return false;
        out.insert(std::move(screen));
    }
    return true;
}

bool ActionTextReader::readActions(ActionScreen& screen)
{
    for (;;) {
        const int32_t result = value("grid", "screen");
        // Another "screen" line ends this one's layers; readAll then asks for that key again and
        // depends on the line still being there to read.
        if (result == VALID_DATA_STOP_FIELD)
            return true;
        if (result == VALID_DATA_END) {
            ended_ = true;
            return true;
        }
        if (result != VALID_DATA_OK)
            return false;
        ScreenAction action;
        action.name = fixedText(buffer_.data());
        if (!readAction(action))
            return false;
        screen.insert(std::move(action));
    }
}

bool ActionTextReader::readAction(ScreenAction& action)
{
    if (!number("order", action.order) || !number("help.x", action.helpX) || !number("help.y", action.helpY) ||
        !fraction("color.r", action.colour[0]) || !fraction("color.g", action.colour[1]) ||
        !fraction("color.b", action.colour[2]))
        return false;
    int32_t flags = 0;
    if (!number("flags", flags))
        return false;
    action.flags = uint32_t(flags);
    for (int32_t row = 0; row < ScreenAction::kRows; ++row)
        if (!readRow(action, row))
            return false;
    return true;
}

bool ActionTextReader::readRow(ScreenAction& action, int32_t row)
{
    char key[16];
    // Pads to at least two digits: row 7 asks for "d07" and row 150 for "d150".
    std::snprintf(key, sizeof key, "d%02d", row);
    if (value(key) != VALID_DATA_OK)
        return reportTextLineError(stream_, fileName_,
                                   "broken screen action image character. Expected data field [%s]", key);
    const std::string_view cells(buffer_.data());
    // A short row is reported but reading goes on, with its cells left as they were. The test also
    // keeps the loop below within the text; characters past kColumns are ignored.
    if (cells.size() < size_t(ScreenAction::kColumns)) {
        reportTextLineError(stream_, fileName_, "broken screen action image character. Expected line len %i, but found %i",
                            ScreenAction::kColumns, int(cells.size()));
        return true;
    }
    for (int32_t x = 0; x < ScreenAction::kColumns; ++x) {
        const char c = cells[size_t(x)];
        if (c != 'X' && c != '.')
            return reportTextLineError(stream_, fileName_,
                                       "broken screen action image character. Expected [X] or [.], but found [%02X]",
                                       unsigned(static_cast<unsigned char>(c)));
        action.setCell(x, row, c == 'X');
    }
    return true;
}

} // namespace

bool readScreenActionText(DataStream& stream, std::string_view fileName, KzSceneActionData& out)
{
    ActionTextReader reader(stream, fileName);
    if (reader.readAll(out))
        return true;
    // Drops the screens read before the failure, so false comes with an empty list.
    out.screens.clear();
    return false;
}

} // namespace qm
