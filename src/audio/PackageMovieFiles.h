#pragma once

#include "audio/MovieFiles.h"

namespace qm {

class FilePackageDBData;

// Movies in the data packages; they are stored raw, so a package range is the movie.
class PackageMovieFiles final : public MovieFiles {
public:
    explicit PackageMovieFiles(FilePackageDBData& database) : database_(database) {}

    bool exists(const char* name) override;
    bool openStream(const char* name, std::unique_ptr<WinFileStream>& file, movie::FileRange& range) override;
    bool closeStream(const char* name, std::unique_ptr<WinFileStream>& file) override;

private:
    FilePackageDBData& database_;
};

} // namespace qm
