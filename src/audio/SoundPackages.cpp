/*
 * Finds or creates sound sources by name and decides when they give up their buffers. A requested
 * name goes through variant choice and alias lookup first, so the sorted lists hold resolved
 * names. The cycle updates open sources that have instances and releases those idle too long. The
 * two loading passes are tied by allocateOnCreate_: the first clears it, the second sets it again
 * if every allocation succeeded.
 */
#include "audio/SoundPackages.h"

#include "audio/SoundFiles.h"
#include "audio/SoundLockHold.h"
#include "audio/SoundSource.h"
#include "core/log/Log.h"
#include "core/time/FrameTimeStep.h"
#include "script/ScriptVariable.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qm {

namespace {

constexpr const char* kVariantMark = "##";

bool nameLess(const std::unique_ptr<SoundSource>& source, const std::string& name)
{
    // The binary search needs the lists sorted by this same byte order, and inserting where the
    // search ended keeps them so.
    return std::strcmp(source->name(), name.c_str()) < 0;
}

} // namespace

SoundPackages::SoundPackages(SoundSystem& system) : system_(system) {}

SoundPackages::~SoundPackages() = default;

SoundSource* SoundPackages::findOrCreateSource(int32_t channel, const char* name)
{
    const SoundChannelInfo* info = soundChannelInfo(channel);
    if (!info || !name)
        return nullptr;
    SoundLockHold hold(system_);
    std::string resolved = pickVariant(channel, std::string(name).substr(0, kNameLimit));
    std::string alias = "direct";
    resolved = resolveAlias(channel, resolved, alias);
    auto& list = sources_[channel];
    auto at = std::lower_bound(list.begin(), list.end(), resolved, nameLess);
    if (at != list.end() && resolved == (*at)->name())
        return at->get();
    // The list owns the source through a pointer, so the address handed out stays valid when later
    // insertions move the entries. It ends when releaseAll clears the list.
    auto source = std::make_unique<SoundSource>(*this, channel, resolved, alias);
    return list.insert(at, std::move(source))->get();
}

// With three files starting with "door", "door##" becomes "door01", "door02" or "door03". The
// number comes from a count, so variants are expected to run from 01 without gaps. With no match
// the mark is just dropped.
std::string SoundPackages::pickVariant(int32_t channel, std::string name)
{
    if (name.size() < 2 || name.compare(name.size() - 2, 2, kVariantMark) != 0)
        return name;
    name.resize(name.size() - 2);
    SoundFiles* files = system_.services().files.get();
    const uint32_t n = files ? files->countWithPrefix(soundChannelKey(channel), name.c_str()) : 0;
    if (n == 0)
        return name;
    char number[16];
    std::snprintf(number, sizeof number, "%02i", int(uint32_t(std::rand()) % n + 1));
    return (name + number).substr(0, kNameLimit);
}

// An existing file wins over aliases. For scene "cave" and name "door" the scene's variable
// "sounds.alias.alias_cave.door" is tried, then the shared one. The text found is used as it is,
// without another lookup, and an empty text ends the search with the name unchanged.
std::string SoundPackages::resolveAlias(int32_t channel, const std::string& name, std::string& alias)
{
    const SoundServices& services = system_.services();
    if (services.files && services.files->exists(soundChannelKey(channel), name.c_str()))
        return name;
    const std::string scene = services.sceneName ? services.sceneName() : std::string();
    const std::string paths[] = {"sounds.alias.alias_" + scene + "." + name, "sounds.alias.alias_shared." + name};
    ScriptVariable* globals = services.globals ? services.globals() : nullptr;
    for (const std::string& path : paths) {
        if (!globals) {
            Log::error("\n\nCan't find script variable [%s.%s]", "globals", path.c_str());
            continue;
        }
        if (!globals->test(path.c_str()))
            continue;
        const std::string text = globals->get(path.c_str())->toText();
        if (text.empty())
            break;
        alias = path.substr(0, 511);
        return text.substr(0, kNameLimit);
    }
    return name;
}

void SoundPackages::update(const FrameTimeStep& step)
{
    SoundLockHold hold(system_);
    for (auto& list : sources_) {
        for (auto& source : list) {
            if (!source->isOpen())
                continue;
            // An idle source is released but stays in its list, so pointers to it remain valid.
            if (!source->instances().empty())
                source->update(step);
            else if (step.world.time - double(source->lastUse()) > kIdleTimeout)
                source->release();
        }
    }
}

bool SoundPackages::releaseAll()
{
    SoundLockHold hold(system_);
    bool all = true;
    for (int32_t channel = 0; channel < kSoundChannelCount; ++channel) {
        auto& list = sources_[channel];
        bool released = true;
        for (auto& source : list)
            released = source->release() && released;
        if (!released) {
            Log::systemError("Not all sounds released from sound package %s", soundChannelKey(channel));
            all = false;
            continue;
        }
        list.clear();
    }
    return all;
}

void SoundPackages::releaseUnusedBuffers(const Progress& progress)
{
    SoundLockHold hold(system_);
    allocateOnCreate_ = false;
    // Collected first so that the total is known for progress: four sources report 0, 0.25, 0.5
    // and 0.75, then 1 at the end.
    std::vector<SoundSource*> unused;
    for (auto& list : sources_)
        for (auto& source : list)
            if (source->isOpen() && source->instances().empty())
                unused.push_back(source.get());
    for (size_t i = 0; i < unused.size(); ++i) {
        unused[i]->releaseThreadBuffers();
        if (progress)
            progress(6, float(i) / float(unused.size()));
    }
    if (progress)
        progress(6, 1.0f);
}

bool SoundPackages::allocateUsedBuffers(const Progress& progress)
{
    SoundLockHold hold(system_);
    // Every source with instances, open or not: threads made while buffers were held back
    // belong to open sources too.
    std::vector<SoundSource*> used;
    for (auto& list : sources_)
        for (auto& source : list)
            if (!source->instances().empty())
                used.push_back(source.get());
    bool all = true;
    for (size_t i = 0; i < used.size(); ++i) {
        // The call comes before "all" so that one failure does not keep the remaining sources from
        // getting buffers.
        all = used[i]->allocateThreads() && all;
        if (progress)
            progress(12, float(i) / float(used.size()));
    }
    if (progress)
        progress(12, 1.0f);
    allocateOnCreate_ = all;
    return all;
}

} // namespace qm
