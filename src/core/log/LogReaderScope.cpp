/*
 * Chains a thread's live scopes through outer_, so that noteAdded can search from the innermost
 * outwards.
 */
#include "core/log/LogReaderScope.h"

namespace qm {
namespace {

// The innermost scope alive on this thread.
thread_local LogReaderScope* t_innermost = nullptr;

} // namespace

LogReaderScope::LogReaderScope(const Log& log, std::vector<size_t>& numbers)
    : log_(log), numbers_(numbers), outer_(t_innermost)
{
    t_innermost = this;
}

LogReaderScope::~LogReaderScope()
{
    // Scopes must therefore end in the reverse order of their creation, on the same thread.
    t_innermost = outer_;
}

void LogReaderScope::noteAdded(const Log& log, size_t number)
{
    for (LogReaderScope* scope = t_innermost; scope; scope = scope->outer_)
        if (&scope->log_ == &log) {
            // Only the innermost scope of this log gets the number.
            scope->numbers_.push_back(number);
            return;
        }
}

} // namespace qm
