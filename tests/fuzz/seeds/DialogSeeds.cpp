// Seeds of the dialog harness: a dialog with every payload kind, and a data block of each
// kind and of none.
#include "Seeds.h"
#include "core/stream/MemoryStream.h"
#include "game/KzDialogCommandDataAnimation.h"
#include "game/KzDialogData.h"

#include <utility>

namespace qm::fuzz {

namespace {

// Builds one dialog phrase and serializes it at two levels: each command payload alone as a block,
// then the whole phrase inside a KzDialogData with two labels. The helper makes a command and, for
// kinds other than DIALOG_DATA_NONE, a payload that parses its own text. The blocks are written
// first because the phrase is moved into the dialog afterwards.
DialogCommand command(uint32_t type, const char* object, int32_t kind, const char* text)
{
    DialogCommand made;
    made.type = type;
    made.object = object;
    made.delay = 0.5f;
    if (kind != DIALOG_DATA_NONE) {
        made.data = KzDialogCommandData::create(kind);
        if (kind == DIALOG_DATA_ANIMATION) {
            // The lookup is installed before setFromText so that it is in place while the text is
            // parsed. It gives the same facts for every name, so no real animation is needed. The
            // cast relies on create returning this type for DIALOG_DATA_ANIMATION.
            static_cast<KzDialogCommandDataAnimation&>(*made.data).setLookup(
                [](const std::string&) { return std::optional<AnimationFacts>(AnimationFacts{10, true}); });
        }
        made.data->setFromText(text);
    }
    return made;
}

} // namespace

void writeDialogSeeds(Seeds& seeds)
{
    DialogPhrase phrase;
    phrase.name = "hero\\hello";
    phrase.delay = 1.0f;
    phrase.commands.push_back(command(DialogCommand::DC_VOICE, "hero", DIALOG_DATA_NONE, ""));
    phrase.commands.push_back(command(DialogCommand::DC_CAMERA, "", DIALOG_DATA_CAMERA, "[2 hall_cam *hero]"));
    phrase.commands.push_back(command(DialogCommand::DC_ANIM, "hero", DIALOG_DATA_ANIMATION, "[talk x2]"));
    phrase.skip.push_back(command(DialogCommand::DC_SCRIPT, "", DIALOG_DATA_STRING, "demo_step 1"));
    // These pointers are borrowed from the commands that phrase owns. The indices follow the
    // push_back order above, so a command inserted there shifts them.
    const std::pair<const char*, const KzDialogCommandData*> blocks[] = {
        {"camera_block", phrase.commands[1].data.get()},
        {"animation_block", phrase.commands[2].data.get()},
        {"string_block", phrase.skip[0].data.get()},
        {"empty_block", nullptr},
    };
    for (const auto& [name, payload] : blocks) {
        MemoryStream block;
        if (KzDialogCommandData::writeBlock(block, payload) < 0)
            seeds.fail("dialog command block");
        seeds.put("dialog_data", name, bytesOf(block));
    }

    KzDialogData data;
    data.labels.resize(2);
    data.labels[0].name = "hello";
    data.labels[0].phrases.push_back(std::move(phrase));
    // This phrase has a name but no commands, and the second label has no phrases, so empty lists
    // are written as well as filled ones.
    data.labels[0].phrases.emplace_back().name = "#end";
    data.labels[1].name = "a.b";
    MemoryStream file;
    if (data.write(file) < 0)
        seeds.fail("dialog data");
    seeds.put("dialog_data", "two_labels", bytesOf(file));
    data.releaseObjects();
}

} // namespace qm::fuzz
