/*
 * Backs the compare panel's script columns with a model of one editable field, a fixed list of
 * ready-made formulas, and the code that replaces or archives the entries. An in-place edit goes
 * through the field's set functions, which tell whether the text changed. Replacing a model's
 * entries announces each stage, so handlers run between the steps. Reading an archive checks the
 * number of entries and their text lengths before it keeps an entry.
 */
#include "app/file_operations/ColumnScripts.h"

#include "core/foundation/archive/Archive.h"

namespace txcore {

ColumnScriptModelTraits::ColumnScriptModelTraits()
{
    Field& name = addField(korr::translate("Name"));
    name.displayTextFunction = [](const ColumnScriptEntry& entry) { return entry.name; };
    // The result says whether the entry was modified: setting "A" over "A" gives false and leaves
    // it alone. Both roles share this function, so they cannot differ.
    const auto setName = [](ColumnScriptEntry& entry, const korr::Variant& value) {
        const korr::String text = value.toString();
        if (text == entry.name)
            return false;
        entry.name = text;
        return true;
    };
    name.setFunctions[korr::DisplayRole] = setName;
    name.setFunctions[korr::ValueRole] = setName;
    name.dataFunctions[korr::ValueRole] = [](const ColumnScriptEntry& entry) {
        return korr::Variant(entry.name);
    };
}

PredefinedScriptModelTraits::PredefinedScriptModelTraits()
{
    addField(korr::String()).displayTextFunction = [](const PredefinedScriptEntry& entry) {
        return entry.name;
    };
}

korr::String customColumnScriptName()
{
    return korr::translate("{custom}");
}

std::vector<PredefinedScriptEntry> predefinedColumnScripts()
{
    return {
        {customColumnScriptName(), korr::String()},
        {korr::translate("Difference"), korr::String("(src.real - dst.real)")},
        {korr::translate("Percentage Difference"),
         korr::String("100.0 * ((src.real - dst.real) / src.real)")},
        {korr::translate("Raw Values"), korr::String("src.raw + \", \" + dst.raw")},
    };
}

void assignColumnScripts(ColumnScriptModel& model, const std::deque<ColumnScriptEntry>& entries)
{
    // A caller may pass the model's own list. Clearing it below would then destroy the entries
    // before they were copied, so this case changes and announces nothing.
    if (&model.items() == &entries)
        return;
    // Handlers of the signals below may release the last reference to the model, so it is checked
    // again after an announcement before it is touched.
    korr::GuardedPtr<korr::Model> alive(&model);
    const int before = model.count();
    model.items().clear();
    // The count was taken before clearing because the old range is needed here: three old rows are
    // announced as 0 to 2. An empty list has no last row to name and is skipped.
    if (before > 0)
        model.emitRowsRemoved(korr::ModelIndex::root(), 0, before - 1);
    if (!alive)
        return;
    model.items() = entries;
    if (model.count() > 0)
        model.emitRowsInserted(korr::ModelIndex::root(), 0, model.count() - 1);
    if (alive)
        model.emitReset();
}

namespace {

bool fits(const ColumnScriptEntry& entry)
{
    return entry.name.size() <= kMaxColumnText && entry.predefined.size() <= kMaxColumnText &&
           entry.script.size() <= kMaxColumnText;
}

} // namespace

void transferColumnScripts(korr::Archive& archive, std::deque<ColumnScriptEntry>& entries)
{
    korr::ArchiveElement columns(L"columns", archive);
    if (!columns)
        return;
    if (!archive.loading()) {
        for (ColumnScriptEntry& entry : entries) {
            korr::ArchiveElement column(L"column", archive);
            if (!column)
                continue;
            korr::transferElement(archive, L"name", entry.name);
            korr::transferElement(archive, L"predefined", entry.predefined);
            korr::transferElement(archive, L"script", entry.script);
        }
        return;
    }
    entries.clear();
    bool reportedCount = false;
    for (korr::ArchiveElementIterator it(L"column", archive); it.next();) {
        // Only kept entries count towards the limit, so a column dropped for its length does not
        // use up a place.
        if (entries.size() >= kMaxColumns) {
            if (!reportedCount)
                archive.report(korr::String(korr::translate(
                                                "Only the first %0 script columns were read."))
                                   .arg(int(kMaxColumns))
                                   .str());
            reportedCount = true;
            continue;
        }
        ColumnScriptEntry entry;
        korr::transferElement(archive, L"name", entry.name);
        korr::transferElement(archive, L"predefined", entry.predefined);
        korr::transferElement(archive, L"script", entry.script);
        // The limit is inclusive and applies to each text alone: 65536 characters pass, 65537 in
        // any one of the three drop the whole entry.
        if (!fits(entry)) {
            archive.report(korr::translate("A script column too long to read was left out."));
            continue;
        }
        entries.push_back(std::move(entry));
    }
}

} // namespace txcore
