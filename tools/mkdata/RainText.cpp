/*
 * Fills the rain data of a map from two texts, one for the setup values and one for the grid of
 * drop cells. Both go through the same line loop, which cuts comments, hands over the first word
 * as a key and turns a refusal into an error with the line number. The grid text depends on order:
 * the grid line sizes the table that cell lines fill, and the origin must come before the cells
 * placed from it.
 */
#include "RainText.h"

#include "scene/data/SceneFloats.h"
#include "scene/rain/KzRainMapData.h"

#include <cmath>
#include <sstream>

namespace qm::mkdata {

namespace {

// Each line without its comment, split into words.
template <typename Line>
bool eachLine(const std::string& text, std::string& error, Line line)
{
    std::istringstream lines(text);
    std::string raw;
    int number = 0;
    while (std::getline(lines, raw)) {
        ++number;
        raw = raw.substr(0, raw.find('#'));
        std::istringstream words(raw);
        std::string key;
        if (!(words >> key))
            continue;
        if (!line(key, words)) {
            error = "line " + std::to_string(number) + ": can't read [" + key + "]";
            return false;
        }
    }
    return true;
}

// Reads a float that is finite and within the scene's bound.
bool readWithin(std::istringstream& in, float& value)
{
    return (in >> value) && withinScene(value);
}

// A drop height is stored in 1/32 units in 16 bits.
constexpr float kMaxDropHeight = 1000.0f;

} // namespace

// Keys may come in any order; one left out keeps the value already in rain, and a repeated one
// overwrites.
bool buildRainSetup(const std::string& text, KzRainMapData& rain, std::string& error)
{
    RainSetup& s = rain.setup;
    return eachLine(text, error, [&](const std::string& key, std::istringstream& in) {
        if (key == "splash_frames")
            return bool(in >> s.splashFrames);
        if (key == "columns_used")
            return bool(in >> s.columnsUsed);
        if (key == "atlas_columns")
            return bool(in >> s.atlasColumns);
        if (key == "cycle_scale")
            return bool(in >> s.cycleScale);
        if (key == "splash_texture")
            return bool(in >> s.splashTexture);
        if (key == "streak_texture")
            return bool(in >> s.streakTexture);
        if (key == "user_min")
            return readWithin(in, s.userMin[0]) && readWithin(in, s.userMin[1]) && readWithin(in, s.userMin[2]);
        if (key == "user_max")
            return readWithin(in, s.userMax[0]) && readWithin(in, s.userMax[1]) && readWithin(in, s.userMax[2]);
        return false;
    });
}

bool buildRainGrid(const std::string& text, KzRainMapData& rain, std::string& error)
{
    const bool read = eachLine(text, error, [&](const std::string& key, std::istringstream& in) {
        if (key == "grid") {
            if (!(in >> rain.gridWidth >> rain.gridHeight) || rain.gridWidth <= 0 || rain.gridHeight <= 0)
                return false;
            // An entry of -1 marks a cell without a segment, which is also how a repeated cell
            // line is told below.
            rain.cellTable.assign(size_t(rain.gridWidth) * size_t(rain.gridHeight), -1);
            return true;
        }
        if (key == "origin")
            return readWithin(in, rain.origin.x) && readWithin(in, rain.origin.y) && readWithin(in, rain.origin.z);
        if (key != "cell")
            return false;
        int32_t column = 0;
        int32_t row = 0;
        float height = 0.0f;
        if (!(in >> column >> row) || !readWithin(in, height) || std::fabs(height) > kMaxDropHeight ||
            rain.cellEntry(column, row) != -1 || column < 0 || row < 0 ||
            column >= rain.gridWidth || row >= rain.gridHeight)
            return false;
        std::array<int16_t, KzRainMapData::kDrops> heights;
        // All drops of a cell get the same height. A height of 2.5 is stored as 80, and the limit
        // of 1000 gives 32000, which still fits below 32767.
        heights.fill(int16_t(height * 32.0f));
        const Vector3 corner{rain.origin.x + float(column) * KzRainMapData::kCellSize, rain.origin.y,
                             rain.origin.z + float(row) * KzRainMapData::kCellSize};
        RainSegment segment;
        segment.stream = rain.buildSegment(corner, heights);
        if (!segment.stream)
            return false;
        // Taken before the push, the size is the index the new segment will get. Rows follow one
        // another: in a grid 4 wide, column 1 of row 2 is entry 9.
        rain.cellTable[size_t(column) + size_t(row) * size_t(rain.gridWidth)] = int32_t(rain.segments.size());
        rain.segments.push_back(std::move(segment));
        return true;
    });
    // A text with no grid line can be read without a complaint, so the error is set here.
    if (read && rain.cellTable.empty())
        error = "no grid";
    return read && !rain.cellTable.empty();
}

} // namespace qm::mkdata
