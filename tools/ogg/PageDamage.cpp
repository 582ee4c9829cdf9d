/*
 * Splits an Ogg file into pages with libogg and joins a chosen subset back together. Both editing
 * functions split first, then join the survivors. Page bytes are copied untouched, so page numbers
 * and checksums stay as they were and a removed page leaves a gap in the numbering.
 */
#include "PageDamage.h"

#include <ogg/ogg.h>

#include <cstring>

namespace qm::tools {

std::vector<std::vector<uint8_t>> splitPages(const std::vector<uint8_t>& file)
{
    std::vector<std::vector<uint8_t>> pages;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, long(file.size()));
    std::memcpy(buffer, file.data(), file.size());
    ogg_sync_wrote(&sync, long(file.size()));
    ogg_page page;
    int r;
    // Zero means no further whole page, so an incomplete page at the end is dropped.
    while ((r = ogg_sync_pageout(&sync, &page)) != 0) {
        if (r < 0)
            continue; // bytes skipped before a page
        // The page only points into the sync state's buffer, so its bytes are copied before that
        // is cleared.
        std::vector<uint8_t> bytes(page.header, page.header + page.header_len);
        bytes.insert(bytes.end(), page.body, page.body + page.body_len);
        pages.push_back(std::move(bytes));
    }
    ogg_sync_clear(&sync);
    return pages;
}

namespace {

std::vector<uint8_t> join(const std::vector<std::vector<uint8_t>>& pages, size_t skip, size_t keep)
{
    std::vector<uint8_t> out;
    for (size_t i = 0; i < pages.size() && i < keep; ++i)
        if (i != skip)
            out.insert(out.end(), pages[i].begin(), pages[i].end());
    return out;
}

} // namespace

std::vector<uint8_t> keepPages(const std::vector<uint8_t>& file, size_t keep)
{
    // No page has the index size_t(-1), so nothing is skipped.
    return join(splitPages(file), size_t(-1), keep);
}

std::vector<uint8_t> removePage(const std::vector<uint8_t>& file, size_t index)
{
    const auto pages = splitPages(file);
    return join(pages, index, pages.size());
}

} // namespace qm::tools
