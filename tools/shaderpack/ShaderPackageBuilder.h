#pragma once

#include "render/ResourceContainer.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace qm {

class ShaderSet;

// Builds every entry of the shader package: each fixed shader from its own template, each
// uber-shader variant from its uber-shader's template expanded with the definitions the
// engine emits for that key. Keys, names and key tests come from the engine's own classes.
class ShaderPackageBuilder {
public:
    explicit ShaderPackageBuilder(std::string templateFolder);

    // Entries named here (by key, "ps_2_0PS_OPS_A1", or by name, "ps-particle20") are left out.
    void leaveOut(const std::string& name) { without_.insert(name); }
    bool build(std::vector<ResourceContainer::Entry>& out, std::string& error);
    // The entries of a built package, less those left out.
    void copy(const ResourceContainer& package, std::vector<ResourceContainer::Entry>& out) const;

private:
    // Whether the key (a profile, then a name) is left out by its key or by its name.
    bool leavesOut(const std::string& key) const;
    bool buildPass(ShaderSet& set, int32_t kind, std::vector<ResourceContainer::Entry>& out, std::string& error);
    bool add(ShaderSet& set, int32_t kind, const std::string& templateName, const std::string& name,
             std::vector<ResourceContainer::Entry>& out, std::string& error);
    const std::string* templateText(const std::string& name, std::string& error);

    std::string folder_;
    std::string profiles_[2]; // the set's vertex and pixel profiles
    std::set<std::string> without_;
    std::set<std::string> keys_;
    std::map<std::string, std::string> templates_;
};

} // namespace qm
