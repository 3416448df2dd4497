/*
 * Fills a quick key dialog from a fixed table of four actions on the process-wide hold mode
 * handler. The constructor turns each table row into an action, and choose activates one by its
 * row number.
 */
#include "app/object_views/HoldModeDialog.h"

#include "core/foundation/base/String.h"

namespace korr {

HoldModeDialog::HoldModeDialog(wxWindow* parent) : QuickKeyDialog(parent, translate("Hold Mode"))
{
    struct Entry
    {
        String label;
        int key;
        std::function<void()> act;
    };
    // The order is fixed by the row numbers choose takes: the reset entry must stay at index 3,
    // which is kResetRow.
    const Entry table[] = {
        {holdModeLabel(HoldMode::Off), 'N',
         [] { HoldModeHandler::instance().setMode(HoldMode::Off); }},
        {holdModeLabel(HoldMode::Min), 'L',
         [] { HoldModeHandler::instance().setMode(HoldMode::Min); }},
        {holdModeLabel(HoldMode::Max), 'H',
         [] { HoldModeHandler::instance().setMode(HoldMode::Max); }},
        {translate("Reset Min/Max"), 'R', [] { HoldModeHandler::instance().resetExtremes(); }},
    };
    QuickKeyModel::Entries entries;
    for (const Entry& row : table) {
        auto entry = std::make_shared<QuickKeyAction>();
        entry->setLabel(row.label);
        entry->setShortcut(wxACCEL_NORMAL, row.key);
        // The function is copied into the handler, since the table ends with the constructor.
        entry->triggered.connect([act = row.act](bool, gui::wx::ActionEventArgs&) { act(); });
        entries.push_back(std::move(entry));
    }
    setEntries(std::move(entries));
    // Fitting needs the entries, and centring needs the final size.
    fitToContents();
    CentreOnParent();
}

void HoldModeDialog::choose(int row)
{
    if (row >= 0 && row < model().rowCount())
        activateRow(model().index(row, 0));
}

} // namespace korr
