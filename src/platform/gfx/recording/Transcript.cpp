/*
 * Numbers each recorded line and sends it either to the file or to lines_. The marks first_,
 * lastStart_ and frameStart_ are line numbers, not indexes, and stay in that order, so subtracting
 * first_ gives a position in lines_. Spans handed out view lines_ and do not survive a later add
 * or clear.
 */
#include "platform/gfx/recording/Transcript.h"

#include <algorithm>

namespace qm::gfx {

namespace {

bool presents(const std::string& line)
{
    return line.starts_with("present(");
}

} // namespace

Transcript::~Transcript()
{
    if (file_)
        std::fclose(file_);
}

bool Transcript::writeTo(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (!file)
        return false;
    // The old file is closed only once the new one is open, so a failed call leaves the output as
    // it was.
    if (file_)
        std::fclose(file_);
    file_ = file;
    clear();
    return true;
}

void Transcript::add(std::string line)
{
    if (!file_) {
        keep(std::move(line));
        return;
    }
    first_ += 1; // numbered, not kept
    frameStart_ = lastStart_ = first_;
    const bool frameEnds = presents(line);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    if (++unflushed_ >= kFlushEvery || frameEnds) {
        std::fflush(file_);
        unflushed_ = 0;
    }
}

// A present ends the frame in progress: the frame before it goes.
void Transcript::keep(std::string line)
{
    const bool frameEnds = presents(line);
    lines_.push_back(std::move(line));
    if (frameEnds) {
        // frameStart_ is still the start of the frame that just ended, so this must run before the
        // marks move on.
        dropBefore(frameStart_);
        lastStart_ = frameStart_;
        frameStart_ = count();
    }
    // A frame that never ends keeps its newest lines; the older half goes at once, so that
    // dropping stays rare.
    if (lines_.size() > kKeptLines)
        dropBefore(first_ + lines_.size() / 2);
}

void Transcript::dropBefore(size_t number)
{
    if (number <= first_)
        return;
    // Both marks are raised to first_ below, since lastFrame would otherwise subtract past zero.
    const size_t dropped = std::min(number - first_, lines_.size());
    lines_.erase(lines_.begin(), lines_.begin() + std::ptrdiff_t(dropped));
    first_ += dropped;
    lastStart_ = std::max(lastStart_, first_);
    frameStart_ = std::max(frameStart_, first_);
}

std::span<const std::string> Transcript::since(size_t from) const
{
    // With first_ 10 and 5 lines kept, from 12 starts at index 2; 3 starts at 0 and 99 gives an
    // empty span.
    const size_t start = std::clamp(from, first_, count()) - first_;
    return std::span<const std::string>(lines_).subspan(start);
}

std::span<const std::string> Transcript::lastFrame() const
{
    return std::span<const std::string>(lines_).subspan(lastStart_ - first_, frameStart_ - lastStart_);
}

std::string Transcript::text() const
{
    std::string out;
    for (const std::string& line : lines_) {
        out += line;
        out += '\n';
    }
    return out;
}

void Transcript::clear()
{
    // count() includes the lines kept, so it must be read before they are cleared.
    first_ = count();
    lines_.clear();
    frameStart_ = lastStart_ = first_;
}

} // namespace qm::gfx
