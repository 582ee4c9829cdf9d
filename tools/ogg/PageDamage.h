#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qm::tools {

// The Ogg pages of a file, each as its bytes (header and body), in order.
std::vector<std::vector<uint8_t>> splitPages(const std::vector<uint8_t>& file);

// The file cut after its first `keep` pages, as a download that stopped.
std::vector<uint8_t> keepPages(const std::vector<uint8_t>& file, size_t keep);

// The file without page `index` (0 is the first), a hole in the stream. Unchanged when the
// index is past the last page.
std::vector<uint8_t> removePage(const std::vector<uint8_t>& file, size_t index);

} // namespace qm::tools
