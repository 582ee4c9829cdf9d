// The sound writer: makes Ogg Vorbis files for tests and the demo.
//   qm-ogg [options] OUTPUT
//   --tone HZ        a sine tone of that frequency (441 by default)
//   --silence        silence instead of a tone
//   --seconds S      length (1 by default)
//   --rate R         samples per second (44100 by default)
//   --channels N     1 or 2 (1 by default)
//   --amplitude A    of full scale, 0..1 (0.5 by default)
//   --cut-pages N    drop the last N pages, as a file cut short
//   --hole           drop the page in the middle of the file
//   --keep-pages N   keep only the first N pages (2: the headers alone)
#include "PageDamage.h"
#include "VorbisEncoder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

struct Options {
    qm::tools::ToneSpec tone;
    size_t cutPages = 0;
    size_t keepPages = 0;
    bool hole = false;
    std::string output;
};

int usage()
{
    std::fprintf(stderr, "usage: qm-ogg [--tone HZ|--silence] [--seconds S] [--rate R] [--channels 1|2]\n"
                         "              [--amplitude A] [--cut-pages N] [--hole] [--keep-pages N] OUTPUT\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o)
{
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--silence") {
            o.tone.frequency = 0.0;
        } else if (a == "--hole") {
            o.hole = true;
        } else if (a == "--tone" && hasValue) {
            o.tone.frequency = std::atof(argv[++i]);
        } else if (a == "--seconds" && hasValue) {
            o.tone.seconds = std::atof(argv[++i]);
        } else if (a == "--rate" && hasValue) {
            o.tone.rate = uint32_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--channels" && hasValue) {
            o.tone.channels = std::atoi(argv[++i]);
        } else if (a == "--amplitude" && hasValue) {
            o.tone.amplitude = std::atof(argv[++i]);
        } else if (a == "--keep-pages" && hasValue) {
            o.keepPages = size_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a == "--cut-pages" && hasValue) {
            o.cutPages = size_t(std::strtoul(argv[++i], nullptr, 10));
        } else if (a.rfind("--", 0) == 0 || !o.output.empty()) {
            return false;
        } else {
            o.output = a;
        }
    }
    const auto& t = o.tone;
    return !o.output.empty() && t.seconds > 0.0 && t.rate >= 8000 && t.rate <= 192000 &&
           (t.channels == 1 || t.channels == 2) && t.amplitude >= 0.0 && t.amplitude <= 1.0;
}

} // namespace

int main(int argc, char** argv)
{
    Options o;
    if (!parse(argc, argv, o))
        return usage();
    std::vector<uint8_t> file = qm::tools::encodeTone(o.tone);
    if (file.empty()) {
        std::fprintf(stderr, "qm-ogg: the encoder refused these settings\n");
        return 1;
    }
    if (o.hole)
        file = qm::tools::removePage(file, qm::tools::splitPages(file).size() / 2);
    if (o.cutPages > 0) {
        const size_t pages = qm::tools::splitPages(file).size();
        file = qm::tools::keepPages(file, pages > o.cutPages ? pages - o.cutPages : 1);
    }
    if (o.keepPages > 0)
        file = qm::tools::keepPages(file, o.keepPages);
    std::ofstream out(o.output, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    if (!out) {
        std::fprintf(stderr, "qm-ogg: can't write %s\n", o.output.c_str());
        return 1;
    }
    return 0;
}
