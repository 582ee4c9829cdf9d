/*
 * Turns screen-action source text into the engine's binary form. The text is first expanded: rect
 * lines are gathered into one mask per action and replaced by that mask's rows. The result goes
 * through a memory stream to the engine's parser, and the parsed data is written to the output
 * file. The input name serves the parser and the messages; the file itself is not opened here.
 */
#include "ActionsFile.h"

#include "core/stream/MemoryStream.h"
#include "game/KzSceneActionData.h"
#include "game/ScreenActionText.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

namespace qm::mkdata {

namespace {

constexpr int kColumns = 256;
constexpr int kRows = 192;

using Mask = std::array<std::string, kRows>;

// The mask of the action being read. The position is only meaningful while the flag is set, that
// is, from the action's first rect line until flush().
struct Rectangles {
    size_t at = 0; // where the rows go in the output
    Mask rows;
    bool any = false;

    void clearRows()
    {
        rows.fill(std::string(kColumns, '.'));
        any = false;
    }
};

void addRectangle(Rectangles& block, const std::string& line)
{
    std::istringstream in(line.substr(4));
    // A line that ends after two numbers keeps -1 as its far corner, which makes the ranges below
    // empty.
    int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
    in >> x0 >> y0 >> x1 >> y1;
    // Cells outside the mask are cut off: "rect -5 0 300 0" fills row 0 from column 0 to 255.
    // Overlapping rectangles simply add up.
    for (int y = std::max(y0, 0); y <= std::min(y1, kRows - 1); ++y)
        for (int x = std::max(x0, 0); x <= std::min(x1, kColumns - 1); ++x)
            block.rows[size_t(y)][size_t(x)] = 'X';
}

void flush(Rectangles& block, std::vector<std::string>& out)
{
    if (!block.any)
        return;
    std::vector<std::string> rows;
    for (int y = 0; y < kRows; ++y) {
        char key[16];
        std::snprintf(key, sizeof key, "d%02d", y);
        rows.push_back(std::string(key) + " " + block.rows[size_t(y)]);
    }
    // The rows go where the first rect line stood, so lines that followed the rectangles stay
    // behind them.
    out.insert(out.begin() + std::ptrdiff_t(block.at), rows.begin(), rows.end());
    block.clearRows();
}

} // namespace

std::string expandActionRectangles(const std::string& text)
{
    std::vector<std::string> out;
    Rectangles block;
    block.clearRows();
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '#')
            continue;
        // These lines end the previous action. Without the flush its rectangles would run into the
        // next action's mask.
        if (line.starts_with("grid ") || line.starts_with("screen "))
            flush(block, out);
        if (line.starts_with("rect ")) {
            if (!block.any)
                block.at = out.size();
            block.any = true;
            addRectangle(block, line);
            continue;
        }
        out.push_back(line);
    }
    // The last action has no following line to end it.
    flush(block, out);
    std::string joined;
    for (const std::string& line : out)
        joined += line + "\r\n";
    return joined;
}

int actions(const std::string& original, const std::string& input, const std::string& output)
{
    const std::string text = expandActionRectangles(original);
    MemoryStream source;
    source.write(text.data(), int32_t(text.size()));
    // Back to the first byte, so that the parser reads what was just written.
    source.setPosition(0);
    KzSceneActionData data;
    if (!readScreenActionText(source, input, data)) {
        std::fprintf(stderr, "%s: broken screen actions\n", input.c_str());
        return 1;
    }
    MemoryStream binary;
    if (data.write(binary) < 0) {
        std::fprintf(stderr, "%s: can't write screen actions\n", output.c_str());
        return 1;
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(binary.data()), std::streamsize(binary.size()));
    return out ? 0 : 1;
}

} // namespace qm::mkdata
