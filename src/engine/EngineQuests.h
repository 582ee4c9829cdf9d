#pragma once

namespace qm {

class EngineCore;

// The quest interpreter's database, script host, debug switch, model zones and script class.
void attachQuests(EngineCore& engine);

} // namespace qm
