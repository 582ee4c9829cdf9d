// qm-shaderasm: shader assembly text to token streams and back, for test shader packages.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ShaderAssembler.h"
#include "platform/gfx/shader/ShaderDisassembler.h"

namespace {

bool readFile(const char* path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// A file that cannot be opened leaves the stream failed, so the write does nothing and the single
// test at the end reports both cases.
bool writeFile(const char* path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Writes each token least significant byte first whatever the host's byte order: 0xFFFE0200
// becomes the bytes 00 02 FE FF.
std::string tokensToBytes(const std::vector<std::uint32_t>& tokens)
{
    std::string bytes;
    for (std::uint32_t t : tokens)
        for (int b = 0; b < 4; ++b)
            bytes += static_cast<char>(t >> (8 * b) & 0xFF);
    return bytes;
}

// The reverse of tokensToBytes. A length that is not a multiple of 4 is refused before any token
// is appended; empty input succeeds with no tokens.
bool bytesToTokens(const std::string& bytes, std::vector<std::uint32_t>& tokens)
{
    if (bytes.size() % 4 != 0)
        return false;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t t = 0;
        for (std::size_t b = 0; b < 4; ++b)
            t |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[i + b])) << (8 * b);
        // The cast through unsigned char matters where char is signed: a byte of 0x80 or more
        // would otherwise be sign-extended and set all the higher bits of t.
        tokens.push_back(t);
    }
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: qm-shaderasm <source.asm> <output.bin>\n"
                         "       qm-shaderasm -d <shader.bin> <output.asm>\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // argc is tested first, so argv[1] is read only when it exists.
    const bool disassemble = argc == 4 && std::string(argv[1]) == "-d";
    if (argc != 3 && !disassemble)
        return usage();
    const char* input = argv[disassemble ? 2 : 1];
    const char* output = argv[disassemble ? 3 : 2];
    std::string content;
    if (!readFile(input, content)) {
        std::fprintf(stderr, "qm-shaderasm: cannot read %s\n", input);
        return 1;
    }
    std::string result;
    std::string error;
    std::vector<std::uint32_t> tokens;
    if (disassemble) {
        // A bad length stops here before the disassembler runs, so error is still empty and the
        // message carries no detail.
        if (!bytesToTokens(content, tokens) || !qm::gfx::ShaderDisassembler::disassemble(tokens, result, error)) {
            std::fprintf(stderr, "qm-shaderasm: %s: not a shader token stream %s\n", input, error.c_str());
            return 1;
        }
    } else {
        if (!qm::gfx::ShaderAssembler::assemble(content, tokens, error)) {
            std::fprintf(stderr, "qm-shaderasm: %s: %s\n", input, error.c_str());
            return 1;
        }
        result = tokensToBytes(tokens);
    }
    // The output is opened only after the conversion succeeded, so a failed run leaves an existing
    // output file as it was.
    if (!writeFile(output, result)) {
        std::fprintf(stderr, "qm-shaderasm: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
