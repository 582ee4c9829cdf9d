#pragma once

#include <cmath>
#include <locale>
#include <optional>
#include <sstream>
#include <string>

namespace qm::mkdata {

// A word that is wholly a finite number as an input stream reads it in the classic locale
// (no hexadecimal, no "inf" or "nan"); none otherwise.
template <typename T>
std::optional<T> numberWord(const std::string& word)
{
    std::istringstream in(word);
    in.imbue(std::locale::classic());
    T value{};
    if (!(in >> value) || !in.eof() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// A number word within what the engine's readers take from data (kMaxDataValue).
std::optional<float> dataNumber(const std::string& word);

} // namespace qm::mkdata
