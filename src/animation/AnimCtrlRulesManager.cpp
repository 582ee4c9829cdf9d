/*
 * Builds the rules map manager and turns every compile request down with two log lines.
 */
#include "animation/AnimCtrlRulesManager.h"

#include "core/log/Log.h"

namespace qm {

AnimCtrlRulesManager::AnimCtrlRulesManager(FilePackageDBData& database, ResourceContext& context)
    : KzResourceManager(resourceKind(RK_ANIM_RULES), context), DataManager(database)
{
}

bool AnimCtrlRulesManager::compile(const char* sourcePath, const char*, const char*, int32_t, int32_t)
{
    Log::error("animation rules compilation NOT possible in game");
    // A null path is printed as an empty string, since %s needs a valid pointer.
    return Log::error("Can't compile animation rules file [%s]", sourcePath ? sourcePath : "");
}

} // namespace qm
