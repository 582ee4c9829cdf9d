#pragma once

#include "core/log/Log.h"

#include <cstdint>
#include <string_view>

namespace qm {

class DataStream;

// Results of readValidData.
enum ValidDataResult : int32_t {
    VALID_DATA_OK = 0,
    VALID_DATA_END = -2,          // no more data, or an unexpected empty line
    VALID_DATA_WRONG_FIELD = -3,  // another key stands there (reported)
    VALID_DATA_STOP_FIELD = -4,   // the stop key stands there; its line is left unread
};

// Reads the next line of the form "field value" into buffer (zero-filled, cut to
// bufferSize - 1 characters). Lines are cut at 2047 characters, or at bufferSize - 1 when
// the buffer is larger. Lines without a key are skipped; empty lines are skipped when
// allowed. bytesRead (may be null) receives the bytes read when the result is 0, -3, or
// -2 after an empty line. A negative stream result is returned as is.
int32_t readValidData(DataStream& stream, std::string_view field, std::string_view stopField, int32_t* bytesRead,
                      char* buffer, int32_t bufferSize, std::string_view fileName, bool allowEmptyLines);

// Logs "[file] line N: message" as a resource error; returns false.
bool reportTextLineError(DataStream& stream, std::string_view fileName, const char* format, ...) QM_PRINTF(3, 4);

} // namespace qm
