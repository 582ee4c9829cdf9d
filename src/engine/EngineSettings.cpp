// The settings the engine object reads at start (from game.ini only) and the title.
#include "engine/EngineCore.h"

#include "animation/AnimationSettings.h"
#include "audio/MovieSettings.h"
#include "camera/CameraSettings.h"
#include "control/CharacterSettings.h"
#include "core/config/IniFile.h"
#include "engine/DebugSwitches.h"
#include "engine/LocaleText.h"
#include "engine/SimulationRate.h"
#include "core/log/Log.h"
#include "core/paths/AppPaths.h"
#include "core/text/CodePage.h"
#include "game/SaveGame.h"
#include "model/ModelSettings.h"
#include "physics/PhysicsSystem.h"
#include "platform/os/Registry.h"
#include "render/RenderSettings.h"
#include "scene/SceneSettings.h"
#include "script/ScriptVariableDatabases.h"
#include "ui/StillFrameSettings.h"

#include <string>

namespace qm {

// Fills the configuration from game.ini and hands it to each group of settings in turn. The paths,
// the session and the physics system must exist before this runs, because values are written
// straight into them.
void EngineCore::readSettings()
{
    IniFile& c = *config;
    // This has to stay first: the readers below take their values from the configuration object
    // that this call fills.
    c.read(paths->get(AppPaths::kGameIni), true);
    readLanguage();
    readDebugFlags();
    readMinSimulationFps(c);
    readCompanionSettings(c);
    readCharacterSettings(c);
    readFixedPipelineDiffuseMultiplier(c);
    // The current offset is passed as the default, so a game.ini without this entry leaves the
    // physics value as it was.
    readGridSettings(c);
    physics->setGridCollisionMultOffset(
        c.category("grid").variable("grid_collision_mult_offset").getFloat(physics->gridCollisionMultOffset()));
    readRenderSettings(c);
    readDebugModelName(c);
    readModelObjectSettings(c);
    readDebugLightName(c);
    readDebugAnimationSettings(c);
    readDebugParticleName(c);
    readDebugSpriteName(c);
    readStillFrameDebugSettings(c);
    readMovieSettings(c);
    readCameraSettings(c);
    readClipSettings(c);
    readStillFrameHelperSettings(c);
}

// The language slot has two sources, and the later write wins. With "de" in the registry and
// lang=fr in game.ini, the slot first gets "de" and ends as "fr". Swapping the two blocks would
// let the registry override the file.
void EngineCore::readLanguage()
{
    IniCategory& game = config->category("game");
    // The configuration value is not a language but the path of a key under the local machine
    // root; the language is the string named "lang" inside that key.
    const IniVariable& registryKey = game.variable("reglang");
    if (registryKey.hasValue()) {
        os::RegistryKey key;
        std::string language;
        // If the key can't be opened or has no such string, the slot is left alone and nothing is
        // logged.
        if (key.open(os::RegistryKey::LocalMachine, registryKey.value()) && key.readString("lang", language)) {
            paths->setSlotFormatted(AppPaths::kLanguage, "%s", language.c_str());
            Log::systemInfo("Detected language selection from registry [%s]", language.c_str());
        }
        key.close();
    }
    // The debug language has a slot of its own, so setting it does not replace the normal
    // language.
    const IniVariable& debugLanguage = game.variable("debug_lang");
    if (debugLanguage.hasValue()) {
        paths->setSlotFormatted(AppPaths::kDebugLanguage, "%s", debugLanguage.value().c_str());
        Log::systemInfo("Detected debug language selection in configuration file [%s]", debugLanguage.value().c_str());
    }
    const IniVariable& language = game.variable("lang");
    if (language.hasValue()) {
        paths->setSlotFormatted(AppPaths::kLanguage, "%s", language.value().c_str());
        Log::systemInfo("Detected language selection in configuration file [%s]", language.value().c_str());
    }
    const IniVariable& id = game.variable("id");
    // The session gets an id in either case; without an entry it is the text "undefined".
    session->setGameId(id.hasValue() ? id.value() : "undefined");
}

// Other start code tests bits of these flags, as attachSoundServices does for the sound log, so
// they must be read before it runs.
void EngineCore::readDebugFlags()
{
    debugFlags = readDebugSwitches(*config);
}

// The title names the user folder: ':' and control characters become blanks.
void EngineCore::applyWindowTitle()
{
    // Without a localized title the path slot is not touched, and whatever it held stays in use.
    const auto title = localeText(&scriptVariables->locales, "system.SF_ui_title");
    if (!title)
        return;
    std::string text = toNarrow(*title);
    for (char& c : text)
        if (c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    // A title that cannot name a folder (empty, "." or "..") would leave the game
    // without a user folder: it keeps the default one.
    if (!paths->setSlot(AppPaths::kTitle, text)) {
        // The message shows the cleaned text, which is the one that was refused, before the
        // default takes its place.
        Log::error("Game title [%s] can't name the user folder", text.c_str());
        paths->setSlot(AppPaths::kTitle, "Game");
    }
}

} // namespace qm
