/*
 * Holds the single host pointer that dialogs fetch, without owning or deleting it.
 */
#include "game/DialogHost.h"

namespace qm {

namespace {

DialogHost* currentHost = nullptr;

} // namespace

DialogHost* DialogHost::instance()
{
    return currentHost;
}

void DialogHost::setInstance(DialogHost* host)
{
    currentHost = host;
}

} // namespace qm
