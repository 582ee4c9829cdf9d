#include "platform/gfx/recording/Transcript.h"

namespace qm::gfx {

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
    if (file_)
        std::fclose(file_);
    file_ = file;
    return true;
}

void Transcript::add(std::string line)
{
    if (!file_) {
        lines_.push_back(std::move(line));
        return;
    }
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), file_);
    if (++unflushed_ >= kFlushEvery || line.starts_with("present(")) {
        std::fflush(file_);
        unflushed_ = 0;
    }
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

} // namespace qm::gfx
