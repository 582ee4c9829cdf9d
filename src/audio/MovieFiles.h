#pragma once

#include <memory>

namespace qm {

class WinFileStream;

namespace movie {
struct FileRange;
}

// Where movies (".bik" files) are found. A movie is read in place from
// its package through a file handle of its own. Main thread.
class MovieFiles {
public:
    virtual ~MovieFiles() = default;

    virtual bool exists(const char* name) = 0;
    // Opens the movie's package on `file` and gives its bytes as a range of that file.
    virtual bool openStream(const char* name, std::unique_ptr<WinFileStream>& file, movie::FileRange& range) = 0;
    virtual bool closeStream(const char* name, std::unique_ptr<WinFileStream>& file) = 0;
};

} // namespace qm
