#pragma once

#include <functional>

namespace qm {

// A test's step for every log of the process: Log::add runs it, given the text it adds, on the
// adding thread before it takes the log's lock, where another thread may log in between. Set
// and cleared while no other thread logs; empty by default.
void setLogBeforeStoreHook(std::function<void(const char* text)> hook);

} // namespace qm
