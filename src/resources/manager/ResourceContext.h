#pragma once

namespace qm {

class FilePackageDBData;
class LoadingSession;
class TimeManager;

// What resource entries use of the engine: the database they load from, the
// clocks whose world clock restarts after each load, and the game session's
// progress display and loader lock.
struct ResourceContext {
    FilePackageDBData& database;
    TimeManager& clocks;
    LoadingSession& session;
};

} // namespace qm
