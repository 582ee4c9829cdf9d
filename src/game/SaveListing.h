#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qm {

// One save file of the listing. The name is what scripts pass to save, restore and delete.
struct SaveInfo {
    uint64_t fileTime = 0; // Windows file time of the last write
    std::string path;
    std::string name; // the file name without ".jpg", lower case
    std::u16string date;
    std::u16string time;
    std::u16string identifier; // always empty
};

// The date and time texts of an entry in the user's locale.
void setSaveTimes(SaveInfo& entry, uint64_t fileTime);

// The save files of the save folders, oldest first, equal times by name; names are unique.
class SaveListing {
public:
    // Empties the listing and scans the folders in order: a name found first hides the same
    // name in a later folder. Always true.
    bool build(const std::vector<std::string>& folders);
    // Adds the save files of one folder; false when it holds no ".jpg" file.
    bool scanFolder(const std::string& folder);
    void clear() { entries_.clear(); }

    int32_t count() const { return int32_t(entries_.size()); }
    const SaveInfo& at(int32_t index) const { return *entries_[size_t(index)]; }
    bool validIndex(int32_t index) const { return index >= 0 && index < count(); }

private:
    bool contains(const std::string& name) const;
    void insertSorted(std::unique_ptr<SaveInfo> entry);

    std::vector<std::unique_ptr<SaveInfo>> entries_;
};

} // namespace qm
