#pragma once

#include "game/DialogLabel.h"
#include "resources/manager/ResourceRecord.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

class DataStream;
class Dialog;
class Scene;

// One loaded ".dlg" dialog: its labels, sorted by name in unsigned byte order so that a
// label is found by binary search.
class KzDialogData {
public:
    KzDialogData() = default;
    // Logs "Release dialog before Destructor call" when labels are still held.
    ~KzDialogData();
    KzDialogData(const KzDialogData&) = delete;
    KzDialogData& operator=(const KzDialogData&) = delete;

    std::vector<DialogLabel> labels;

    // The label of that exact name (a plain byte comparison), null when absent.
    const DialogLabel* findLabel(std::string_view name) const;
    // Orders the labels as files store them.
    void sortLabels();
    // Frees every label, phrase, command and payload.
    void releaseObjects() { labels.clear(); }

    // The whole file: label count, the labels. Labels are written in byte order of their
    // names whatever their order here; a name or count the format cannot hold fails.
    int32_t write(DataStream& stream) const;
    // Parses a whole ".dlg" into out. On failure nothing is kept, "Can't read dialog [%s]"
    // is logged and the result is negative.
    static int32_t readDialogFile(DataStream& stream, const char* name, std::unique_ptr<KzDialogData>& out);
    // The header load of the dialog kind (ResourceEntry).
    static int32_t readHeader(DataStream& stream, ResourceEntry<KzDialogData>& entry);

    // A player of the label on the record, in the scene; null (with "resource is invalid")
    // when the record is flagged missing.
    static Dialog* createDialog(ResourceRecord<KzDialogData>& record, Scene& scene, const char* label);
};

using DialogRecord = ResourceRecord<KzDialogData>;

// A dialog record lists its players with the dialog's own messages.
template <>
bool ResourceRecord<KzDialogData>::pushReference(ResourceUser& user);
template <>
bool ResourceRecord<KzDialogData>::popReference(ResourceUser& user);

// "dialog.label", lower-cased and split at the first dot; false (with the message) when
// there is no dot.
bool splitDialogLabelName(const char* name, std::string& dataName, std::string& label);

} // namespace qm
