// A harness's main without libFuzzer: the empty input, then every file named and every file
// below every folder named, in name order, go through LLVMFuzzerTestOneInput; up to 16 of
// them, spread over that order, also with a fixed set of damaged copies: cut short, and
// bytes cleared, inverted or made the largest count. The compiler of the test build has no libFuzzer; there the harnesses replay their
// seeds and saved corpora under its sanitizers, the same every run. Arguments that begin
// with '-' are libFuzzer's and are ignored.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" [[gnu::weak]] int LLVMFuzzerInitialize(int* argc, char*** argv);

// Custom mutators call libFuzzer's own; a replay never mutates.
extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t*, std::size_t size, std::size_t)
{
    return size;
}

namespace {

constexpr std::size_t kDamaged = 16;
constexpr std::size_t kCuts = 8;
constexpr std::size_t kPlaces = 32;

// Runs one input from a copy of exactly its size, so the sanitizer sees any read past its end.
void run(const std::vector<std::uint8_t>& bytes, std::size_t size)
{
    const auto copy = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(size, 1));
    std::copy_n(bytes.begin(), size, copy.get());
    LLVMFuzzerTestOneInput(copy.get(), size);
}

// The input, then its damaged copies; answers how many ran.
std::size_t runWithDamage(std::vector<std::uint8_t> bytes)
{
    const std::size_t size = bytes.size();
    run(bytes, size);
    std::size_t runs = 1;
    for (std::size_t cut = 0; cut < kCuts && size > 0; ++cut, ++runs)
        run(bytes, size * cut / kCuts);
    const std::size_t places = std::min(size, kPlaces);
    for (std::size_t i = 0; i < places; ++i) {
        const std::size_t at = size * i / places;
        const std::uint8_t kept = bytes[at];
        for (const std::uint8_t value : {std::uint8_t(0), std::uint8_t(~kept)}) {
            bytes[at] = value;
            run(bytes, size);
            ++runs;
        }
        bytes[at] = kept;
        if (at + 4 <= size) {
            std::vector<std::uint8_t> large = bytes;
            std::fill_n(large.begin() + std::ptrdiff_t(at), 3, std::uint8_t(0xFF));
            large[at + 3] = 0x7F;
            run(large, size);
            ++runs;
        }
    }
    return runs;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    namespace fs = std::filesystem;
    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i) {
        if (argv[i][0] == '-')
            continue;
        std::error_code error;
        const fs::path named = argv[i];
        if (fs::is_directory(named, error)) {
            for (const auto& entry : fs::recursive_directory_iterator(named, error))
                if (entry.is_regular_file())
                    inputs.push_back(entry.path());
        } else if (fs::is_regular_file(named, error)) {
            inputs.push_back(named);
        } else {
            std::fprintf(stderr, "replay: no input at %s\n", argv[i]);
            return 1;
        }
    }
    std::sort(inputs.begin(), inputs.end());
    std::size_t runs = runWithDamage({});
    const std::size_t every = std::max<std::size_t>(1, (inputs.size() + kDamaged - 1) / kDamaged);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const fs::path& input = inputs[i];
        std::ifstream in(input, std::ios::binary);
        std::vector<std::uint8_t> bytes;
        if (in.is_open())
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) {
            std::fprintf(stderr, "replay: can't read %s\n", input.c_str());
            return 1;
        }
        std::fprintf(stderr, "Running: %s\n", input.c_str());
        if (i % every == 0) {
            runs += runWithDamage(std::move(bytes));
        } else {
            run(bytes, bytes.size());
            ++runs;
        }
    }
    std::printf("replay: %zu inputs, %zu runs with their damaged copies\n", inputs.size(), runs);
    std::printf("stat::number_of_executed_units: %zu\n", runs);
    return 0;
}
