/*
 * Maps a device result code to a short constant name by searching a table of pairs from front to
 * back. The table is read-only and built at compile time, so lookups share no changing state and
 * need no setup. A code with no row is not an error: the lookup answers with a fallback name.
 */
#include "platform/gfx/Result.h"

#include <algorithm>
#include <iterator>

namespace qm::gfx {

namespace {

struct ResultRow {
    Result result;
    const char* name;
};

// Each enumerator of Result has one row. The compiler does not check this, so a new enumerator
// without a row is reported as "UNKNOWN".
constexpr ResultRow kResults[] = {
    {Result::Ok, "OK"}, {Result::Fail, "E_FAIL"}, {Result::NotImplemented, "E_NOTIMPL"},
    {Result::OutOfMemory, "E_OUTOFMEMORY"}, {Result::InvalidArg, "E_INVALIDARG"},
    {Result::OutOfVideoMemory, "OUTOFVIDEOMEMORY"}, {Result::WasStillDrawing, "WASSTILLDRAWING"},
    {Result::WrongTextureFormat, "WRONGTEXTUREFORMAT"},
    {Result::UnsupportedColorOperation, "UNSUPPORTEDCOLOROPERATION"},
    {Result::UnsupportedColorArg, "UNSUPPORTEDCOLORARG"},
    {Result::UnsupportedAlphaOperation, "UNSUPPORTEDALPHAOPERATION"},
    {Result::UnsupportedAlphaArg, "UNSUPPORTEDALPHAARG"}, {Result::TooManyOperations, "TOOMANYOPERATIONS"},
    {Result::ConflictingTextureFilter, "CONFLICTINGTEXTUREFILTER"},
    {Result::UnsupportedFactorValue, "UNSUPPORTEDFACTORVALUE"},
    {Result::ConflictingRenderState, "CONFLICTINGRENDERSTATE"},
    {Result::UnsupportedTextureFilter, "UNSUPPORTEDTEXTUREFILTER"},
    {Result::ConflictingTexturePalette, "CONFLICTINGTEXTUREPALETTE"},
    {Result::DriverInternalError, "DRIVERINTERNALERROR"}, {Result::NotFound, "NOTFOUND"},
    {Result::MoreData, "MOREDATA"}, {Result::DeviceLost, "DEVICELOST"},
    {Result::DeviceNotReset, "DEVICENOTRESET"}, {Result::NotAvailable, "NOTAVAILABLE"},
    {Result::InvalidDevice, "INVALIDDEVICE"}, {Result::InvalidCall, "INVALIDCALL"},
    {Result::DriverInvalidCall, "DRIVERINVALIDCALL"}, {Result::InvalidData, "INVALIDDATA"},
};

} // namespace

const char* resultName(Result r)
{
    auto it = std::find_if(std::begin(kResults), std::end(kResults), [r](const ResultRow& row) { return row.result == r; });
    // Both outcomes point to string literals, which live as long as the program; the caller must
    // not free them.
    return it == std::end(kResults) ? "UNKNOWN" : it->name;
}

} // namespace qm::gfx
