/*
 * Builds a path grid from keyword lines in two passes over the same list. linesOf() strips
 * comments and splits the text; the first pass of buildGrid() collects the lattice settings, which
 * are then checked and used to create the GridBuilder, and the second applies holes, blocks,
 * ground and floors to it in text order. A setting may therefore stand after the shapes, and the
 * last of several wins. Values pass through numbers(), which bounds them before they are cast to
 * smaller types.
 */
#include "GridText.h"

#include "NumberWord.h"

#include "pathgrid/GridBuilder.h"
#include "pathgrid/GridLatticeBounds.h"
#include "pathgrid/KzGridData.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <vector>

namespace qm::mkdata {

namespace {

// A line that has a keyword; blank and comment lines never become one, but they do count in
// `number`.
struct Line {
    int number;
    std::string keyword;
    std::vector<std::string> words;
};

std::vector<Line> linesOf(const std::string& text)
{
    std::vector<Line> lines;
    std::istringstream in(text);
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        raw = raw.substr(0, raw.find('#'));
        std::istringstream words(raw);
        Line line{number, "", {}};
        if (!(words >> line.keyword))
            continue;
        for (std::string w; words >> w;)
            line.words.push_back(w);
        lines.push_back(line);
    }
    return lines;
}

// The numbers of a line, each within ±bound (a place or a count fits an int16_t).
bool numbers(const Line& line, size_t least, size_t most, std::vector<double>& out, std::string& error,
             double bound = 32767.0)
{
    out.clear();
    for (const std::string& w : line.words) {
        const std::optional<double> v = numberWord<double>(w);
        if (!v) {
            error = "line " + std::to_string(line.number) + ": not a number: " + w;
            return false;
        }
        // Written as a negated <= so that NaN is refused too.
        if (!(std::fabs(*v) <= bound)) {
            error = "line " + std::to_string(line.number) + ": out of range: " + w;
            return false;
        }
        out.push_back(*v);
    }
    // Checked after the words, so a word that is no number is reported before a wrong count.
    if (out.size() < least || out.size() > most) {
        error = "line " + std::to_string(line.number) + ": wrong number of values for " + line.keyword;
        return false;
    }
    return true;
}

// Calls place(row, column) for every place of the rectangle C0 R0 [C1 R1].
void eachPlace(const std::vector<double>& v, const std::function<void(int32_t, int32_t)>& place)
{
    // The text gives column before row while the callback takes row first. The corners may come in
    // either order and both are included: "3 1 1 2" covers columns 1 to 3 and rows 1 to 2, six
    // calls.
    const int32_t c0 = int32_t(v[0]), r0 = int32_t(v[1]);
    const int32_t c1 = v.size() >= 4 ? int32_t(v[2]) : c0, r1 = v.size() >= 4 ? int32_t(v[3]) : r0;
    for (int32_t r = std::min(r0, r1); r <= std::max(r0, r1); ++r)
        for (int32_t c = std::min(c0, c1); c <= std::max(c0, c1); ++c)
            place(r, c);
}

} // namespace

bool buildGrid(const std::string& text, KzGridData& grid, std::string& error)
{
    const std::vector<Line> lines = linesOf(text);
    GridLattice lattice;
    // The -1 stands for a lattice line not yet seen and fails the check after the first pass.
    int32_t columns = -1, rows = -1, firstColumn = 0;
    float step = 0.75f;
    std::vector<double> v;
    // First the numbers of the whole grid, then the shapes in their order.
    for (const Line& line : lines) {
        if (line.keyword == "lattice") {
            if (!numbers(line, 2, 3, v, error))
                return false;
            columns = int32_t(v[0]);
            rows = int32_t(v[1]);
            firstColumn = v.size() > 2 ? int32_t(v[2]) : 0;
        } else if (line.keyword == "cell") {
            if (!numbers(line, 1, 1, v, error, kMaxGridCellSize))
                return false;
            lattice.cellSize = float(v[0]);
        } else if (line.keyword == "first_row") {
            if (!numbers(line, 1, 1, v, error))
                return false;
            // The default bound of numbers() makes the value fit an int16_t; a fraction is
            // dropped.
            lattice.firstRow = int16_t(v[0]);
        } else if (line.keyword == "height") {
            if (!numbers(line, 2, 2, v, error, kMaxGridHeight))
                return false;
            lattice.heightOffset = float(v[0]);
            lattice.heightScale = float(v[1]);
        } else if (line.keyword == "step") {
            if (!numbers(line, 1, 1, v, error, kMaxGridHeight))
                return false;
            step = float(v[0]);
        } else if (line.keyword == "extra") {
            if (!numbers(line, 3, 3, v, error))
                return false;
            lattice.extra = {int16_t(v[0]), int16_t(v[1]), int16_t(v[2])};
        }
    }
    // Tested after truncation to integers, so a size of 0.5 has become 0 and is refused.
    if (columns <= 0 || rows <= 0 || columns > int32_t(KzGridData::kMaxCount) || rows > int32_t(KzGridData::kMaxCount)) {
        error = "a lattice line with COLUMNS and ROWS from 1 to 32767 is needed";
        return false;
    }
    // The bounds in the first pass limit the magnitude alone, so zero and negative values have to
    // be caught here.
    if (!(lattice.cellSize >= kMinGridCellSize) || !(lattice.heightScale > 0.0f)) {
        error = "cell size must be at least 0.001 and height scale above 0";
        return false;
    }
    GridBuilder builder(columns, rows, lattice, int16_t(firstColumn));
    builder.step = step;
    for (const Line& line : lines) {
        const std::string& k = line.keyword;
        if (k == "hole" || k == "blocked") {
            if (!numbers(line, 2, 4, v, error))
                return false;
            eachPlace(v, [&](int32_t r, int32_t c) { k == "hole" ? builder.makeHole(r, c) : builder.block(r, c); });
        } else if (k == "ground" || k == "layer") {
            // numbers() applies one bound to all five values, here the one for the height, so the
            // four place values get their own check below. The rectangle is required even for one
            // place: "ground 2 2 2 2 1.5".
            if (!numbers(line, 5, 5, v, error, kMaxGridHeight))
                return false;
            if (std::any_of(v.begin(), v.begin() + 4, [](double p) { return std::fabs(p) > 32767.0; })) {
                error = "line " + std::to_string(line.number) + ": place out of range";
                return false;
            }
            const float h = float(v[4]);
            eachPlace(v, [&](int32_t r, int32_t c) { k == "ground" ? builder.setGround(r, c, h) : builder.addFloor(r, c, h); });
        } else if (k != "lattice" && k != "cell" && k != "first_row" && k != "height" && k != "step" && k != "extra") {
            error = "line " + std::to_string(line.number) + ": unknown keyword " + k;
            return false;
        }
    }
    // The first use of `grid`: any earlier failure leaves the caller's object unchanged.
    builder.build(grid);
    return true;
}

} // namespace qm::mkdata
