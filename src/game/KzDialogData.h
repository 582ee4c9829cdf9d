#pragma once

#include <string>

namespace qm {

class Dialog;
class Scene;

// The data of one ".dlg" dialog resource. Seam until the dialog format is read: no dialog
// data is ever available, so no dialog is created.
class KzDialogData {
public:
    // A dialog for the label of the named data in the scene; null when the data is missing.
    static Dialog* createDialog(const char* dataName, Scene& scene, const char* label);
};

// "dialog.label", lower-cased and split at the first dot; false (with the message) when
// there is no dot.
bool splitDialogLabelName(const char* name, std::string& dataName, std::string& label);

} // namespace qm
