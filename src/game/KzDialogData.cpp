/*
 * Loads and stores a dialog as a counted list of labels, finds a label by binary search and
 * creates the Dialog that plays one. A resource load enters through readHeader, which hands the
 * parsed data to the entry only on success. write puts the labels in name order by itself, while
 * findLabel relies on the list already being in that order. Reading keeps the order of the stream,
 * so after adding or renaming labels call sortLabels before searching.
 */
#include "game/KzDialogData.h"

#include "core/log/Log.h"
#include "core/stream/StreamReader.h"
#include "core/stream/StreamWriter.h"
#include "game/Dialog.h"

#include <algorithm>
#include <numeric>

namespace qm {

namespace {

bool byName(const DialogLabel& a, const DialogLabel& b)
{
    return a.name < b.name; // char_traits<char> compares as unsigned bytes
}

} // namespace

KzDialogData::~KzDialogData()
{
    if (!labels.empty())
        Log::error("Release dialog before Destructor call");
}

const DialogLabel* KzDialogData::findLabel(std::string_view name) const
{
    // lower_bound gives the first label not less than the name, which may be another label, so
    // equality is checked afterwards: with labels a and c, a search for b lands on c and answers
    // null.
    const auto place = std::lower_bound(labels.begin(), labels.end(), name,
        [](const DialogLabel& label, std::string_view key) { return std::string_view(label.name) < key; });
    if (place == labels.end() || place->name != name)
        return nullptr;
    return &*place;
}

void KzDialogData::sortLabels()
{
    std::stable_sort(labels.begin(), labels.end(), byName);
}

int32_t KzDialogData::write(DataStream& stream) const
{
    // Sorts indices instead of labels, so this const method leaves the list untouched: labels held
    // as c, a, b are written in the order 1, 2, 0.
    std::vector<size_t> order(labels.size());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [this](size_t a, size_t b) { return byName(labels[a], labels[b]); });
    const int32_t start = stream.tell();
    StreamWriter out(stream);
    out.u32(uint32_t(labels.size()));
    for (size_t i : order) {
        if (!out.ok())
            break;
        labels[i].write(out);
    }
    return out.ok() ? stream.tell() - start : out.result();
}

int32_t KzDialogData::readDialogFile(DataStream& stream, const char* name, std::unique_ptr<KzDialogData>& out)
{
    out.reset();
    const int32_t start = stream.tell();
    auto data = std::make_unique<KzDialogData>();
    StreamReader in(stream);
    const uint32_t n = in.count(DialogLabel::kMinStoredSize);
    if (in.ok()) {
        data->labels.resize(n);
        for (DialogLabel& label : data->labels) {
            label.read(in);
            if (in.failed()) {
                Log::error("Can't read dialog DATA");
                break;
            }
        }
    }
    if (in.failed()) {
        // The labels must be emptied before data goes out of scope, because the destructor logs an
        // error when some are left.
        data->releaseObjects();
        Log::error("Can't read dialog [%s]", name ? name : "");
        return -1;
    }
    out = std::move(data);
    return stream.tell() - start;
}

int32_t KzDialogData::readHeader(DataStream& stream, ResourceEntry<KzDialogData>& entry)
{
    std::unique_ptr<KzDialogData> data;
    const int32_t result = readDialogFile(stream, entry.name(), data);
    if (result >= 0)
        entry.setData(std::move(data));
    return result;
}

Dialog* KzDialogData::createDialog(ResourceRecord<KzDialogData>& record, Scene& scene, const char* label)
{
    if (record.entry().has(ResourceEntryBase::UNAVAILABLE)) {
        record.entry().error("resource is invalid");
        return nullptr;
    }
    return new Dialog(&record, scene, record.name(), label ? label : "");
}

bool splitDialogLabelName(const char* name, std::string& dataName, std::string& label)
{
    std::string text = name ? name : "";
    // Folds only A to Z; other bytes, such as those of accented letters, pass unchanged.
    for (char& c : text)
        c = char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    const size_t dot = text.find('.');
    if (dot == std::string::npos) {
        Log::error("Invalid dialog label Name: must be [dialog.label], but [%s]", text.c_str());
        return false;
    }
    // "Intro.Start.Two" gives "intro" and "start.two". Without a dot both outputs keep their
    // former values.
    dataName = text.substr(0, dot);
    label = text.substr(dot + 1);
    return true;
}

} // namespace qm
