/*
 * Describes a mesh model as an XML "model" node: box, source position, zones, property, lights and
 * particle links. writeXml is the entry point and fixes the order of the sections, while the local
 * helpers append to the node they are handed and return nothing. The model is const throughout, so
 * the tree can be built without changing it. Values are cast to the type their printf-style format
 * expects.
 */
#include "model/KzModelDefault.h"

#include "core/math/PoseXml.h"
#include "core/xml/XmlNode.h"

namespace qm {
namespace {

// Matched by index with property.lightRules, so the order here decides which rule gets which tag.
constexpr const char* kLightRuleNames[4] = {"morning", "day", "evening", "nighttime"};
// The named low bits of an animation entry's flags.
constexpr const char* kEntryFlagNames[8] = {"loop", "rnd-position", "rnd-dir", "back-dir",
                                            "stopped", "updated", "restore", "encode"};

void writeZones(XmlNode& model, const std::vector<KzActionZone>& zones)
{
    // Without zones there is no "action_zone" node at all, whereas "lights" and "particles" are
    // added even when empty.
    if (zones.empty())
        return;
    XmlNode& list = model.addChild("action_zone");
    list.setAttribute("count", "%i", int32_t(zones.size()));
    for (const KzActionZone& zone : zones) {
        // The zone's name becomes the tag itself, not an attribute.
        XmlNode& node = list.addChild(zone.name);
        node.setAttribute("bone", "%s", zone.bone.c_str());
        writePoseXml("action2parent", node, zone.action2parent);
        writeVectorXml("spot2action", node, zone.spot2action);
        writeVectorXml("size", node, zone.size);
    }
}

void writeProperty(XmlNode& model, const ModelProperty& property)
{
    XmlNode& node = model.addChild("property");
    node.addTextChild("texture-set", "%i", int32_t(property.textureSet));
    XmlNode& rules = node.addChild("light-rules");
    for (size_t i = 0; i < property.lightRules.size(); ++i) {
        XmlNode& rule = rules.addChild(kLightRuleNames[i]);
        // An empty rule still leaves its named node behind, just without text.
        if (!property.lightRules[i].empty())
            rule.setText("%s", property.lightRules[i].c_str());
    }
    XmlNode& animations = node.addChild("animation-rules");
    animations.setAttribute("rules-count", "%i", int32_t(property.rules.size()));
    for (const AnimationRule& rule : property.rules) {
        XmlNode& r = animations.addChild("rule");
        r.setAttribute("id", "%s", rule.name.c_str());
        r.setAttribute("animation-count", "%i", int32_t(rule.entries.size()));
        for (const AnimationRuleEntry& entry : rule.entries) {
            XmlNode& a = r.addChild("animation");
            a.setAttribute("id", "%s", entry.name.c_str());
            a.setAttribute("speed", "%f", double(entry.speed));
            for (int32_t bit = 0; bit < 8; ++bit) {
                // Each set bit adds a "flag" child of its own: flags of 0x11 have bits 0 and 4 set
                // and give "loop" and "stopped". Bits from 8 up are not written.
                if (entry.entryFlags & (1u << bit))
                    a.addTextChild("flag", "%s", kEntryFlagNames[bit]);
            }
        }
    }
}

// The particle subsystem's form of a model's particle attachment.
void writeParticleLink(XmlNode& parent, const ParticleLink& link)
{
    XmlNode& node = parent.addChild("particle");
    node.setAttribute("name", "%s", link.name.c_str());
    node.setAttribute("particle", "%s", link.particle.c_str());
    node.setAttribute("bone", "%s", link.bone.c_str());
    writePoseXml("local", node, link.local);
    writeVectorXml("size", node, link.size);
}

} // namespace

void KzModelDefault::writeXml(XmlNode& parent) const
{
    XmlNode& model = parent.addChild("model");
    model.setAttribute("type", "%s", "default");
    Vector3 extent;
    // The extents are computed by size() and not stored here; x is written as length, y as height
    // and z as width.
    size(extent);
    XmlNode& box = model.addChild("BBOXsize");
    box.setAttribute("length", "%5.4f", double(extent.x));
    box.setAttribute("height", "%5.4f", double(extent.y));
    box.setAttribute("width", "%5.4f", double(extent.z));
    XmlNode& source = model.addChild("source-position");
    source.setAttribute("x", "%f", double(sourceTransform.translation.x));
    source.setAttribute("y", "%f", double(sourceTransform.translation.y));
    source.setAttribute("z", "%f", double(sourceTransform.translation.z));
    writeZones(model, actionZones);
    writeProperty(model, property);
    model.addChild("elements");
    XmlNode& lightList = model.addChild("lights");
    for (const std::unique_ptr<ModelLight>& light : lights)
        light->writeXml(lightList);
    XmlNode& particles = model.addChild("particles");
    for (const ParticleLink& link : particleLinks)
        writeParticleLink(particles, link);
}

} // namespace qm
