#include "game/KzDialogData.h"

#include "core/log/Log.h"

namespace qm {

Dialog* KzDialogData::createDialog(const char*, Scene&, const char*)
{
    return nullptr;
}

bool splitDialogLabelName(const char* name, std::string& dataName, std::string& label)
{
    std::string text = name ? name : "";
    for (char& c : text)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        Log::error("Invalid dialog label Name: must be [dialog.label], but [%s]", text.c_str());
        return false;
    }
    dataName = text.substr(0, dot);
    label = text.substr(dot + 1);
    return true;
}

} // namespace qm
