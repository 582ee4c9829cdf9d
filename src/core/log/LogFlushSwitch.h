#pragma once

namespace qm {

// A test's switch for every log of the process: once a log's file is open, each record is
// written when it is added, not at the next forced flush, so that a test can wait for a line.
// The first forced flush still opens the file, so where it goes does not change. Any thread.
void setLogFlushEachRecord(bool each);

} // namespace qm
