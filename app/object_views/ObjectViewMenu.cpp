/*
 * Builds the context menu that the object views share and carries out the site commands behind its
 * items. A site command asks displayOf for the view's display model, returns if there is none,
 * works on display indexes and then repaints. Commands that change sites do so inside an EditGroup
 * whose scope closes before the repaint. Menu handlers that act on the view hold a guard on it and
 * do nothing once it has gone. Two values outlast a menu: the remembered absolute change, kept
 * here, and the lock switch, kept by vellora::Calibration.
 */
#include "app/object_views/ObjectViewMenu.h"

#include "app/calmodel/FuelMapTools.h"
#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/UserLogMap.h"
#include "app/calmodel/WeightGrid.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/FuelUnits.h"
#include "app/object_views/MetaModelView.h"
#include "app/object_views/QuickKeysCopyFill.h"
#include "app/value_editors/KnobDialog.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "core/foundation/base/String.h"
#include "ecu/calibration/Calibration.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/Menu.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <wx/app.h>
#include <wx/dcmemory.h>

namespace korr {

namespace {

namespace gw = gui::wx;
namespace cmd = txcore::cmd;

// Indexed by state code, so the order is fixed: entry 3 is the text for code 3, 'calculated'. The
// menu loops use one counter for these texts, the two id tables below, the swatch and the state
// that is written or searched for, so a reordered row would label one state and apply another.
const SiteStateText kStates[6] = {
    {"&Unchanged", "Sets the state of the selected sites to 'unchanged'", "&Unchanged",
     "Selects sites with the 'unchanged' state"},
    {"&Calibrated", "Sets the state of the selected sites to 'calibrated'.", "&Calibrated",
     "Selects sites with the 'calibrated' state"},
    {"Chan&ged", "Sets the state of the selected sites to 'changed'.", "Chan&ged",
     "Selects sites with the 'changed' state"},
    {"Ca&lculated", "Sets the state of the selected sites to 'calculated'.", "Ca&lculated",
     "Selects sites with the 'calculated' state"},
    {"&Pasted", "Sets the state of the selected sites to 'pasted'.", "&Pasted",
     "Selects sites with the 'pasted' state"},
    {"&Optimised", "Sets the state of the selected sites to 'optimised'.", "&Optimised",
     "Selects sites with the 'optimised' state"},
};

// Runs parallel to kStates. The ids serve only to look up an accelerator in the frame, because the
// label and help of the state items come from kStates.
const txcore::CommandId kSetStateIds[6] = {
    cmd::context::setStateUnchanged, cmd::context::setStateCalibrated,
    cmd::context::setStateChanged,   cmd::context::setStateCalculated,
    cmd::context::setStatePasted,    cmd::context::setStateOptimized};
const txcore::CommandId kSelectStateIds[6] = {
    cmd::context::selectStateUnchanged, cmd::context::selectStateCalibrated,
    cmd::context::selectStateChanged,   cmd::context::selectStateCalculated,
    cmd::context::selectStatePasted,    cmd::context::selectStateOptimized};

// The texts of the frame's commands the menu shows, for views without a
// frame (the frame's own texts win when there is one).
struct CommandText
{
    txcore::CommandId id;
    const char* label;
    const char* help;
};
// The literals are kept untranslated and go through translate() at each lookup. The state ids have
// no row here, so without a frame their lookup yields empty texts and the items show no
// accelerator.
const CommandText kCommandTexts[] = {
    {cmd::context::siteLock, "Toggle Lock on Selected Sites",
     "Toggles the lock on the selected sites."},
    {cmd::context::siteUnlock, "Unlock All Sites", "Unlocks all sites of the object."},
    {cmd::context::percentChange, "Percent Change...",
     "Changes the selected sites by a percentage."},
    {cmd::context::absoluteChange, "Absolute Change...",
     "Changes the selected sites by an amount."},
    {cmd::context::function, "Function...", "Applies a function to the selected sites."},
    {cmd::context::smooth, "Smooth...", "Smooths the selected sites."},
    {cmd::context::copyFill, "Copy Fill...", "Fills the selection from its edge."},
    {cmd::context::fill, "Sparse Fill...", "Fills the unset sites of the selection."},
    {cmd::context::interpolate, "Interpolate", "Interpolates the selected sites."},
    {cmd::context::interpolateRows, "Interpolate Rows",
     "Interpolates the selected sites along the rows."},
    {cmd::context::interpolateCols, "Interpolate Columns",
     "Interpolates the selected sites along the columns."},
    {cmd::context::defaultsReset, "Reset to &Defaults",
     "Sets every site of the object to its default value."},
    {cmd::context::applyCorrections, "Apply Corrections...", "Applies the log map's corrections."},
    {cmd::context::importLog, "Import Log...", "Builds the log map from a log."},
    {cmd::mathsQuickKeys, "Maths Quick Keys...", ""},
    {cmd::optionsQuickKeys, "Options Quick Keys...", ""},
    {cmd::selectionQuickKeys, "Selection Quick Keys...", ""},
    {cmd::selectAll, "Select &All", ""},
    {cmd::selectNone, "Select &None", ""},
    {cmd::selectRow, "Select &Row", ""},
    {cmd::selectColumn, "Select &Column", ""},
};

struct Texts
{
    String label;
    String help;
    gw::Icon icon;
    String accelerator;
};

// Takes the table's texts first and then lets the frame's action replace them. Icon and
// accelerator can only come from an action, so they stay empty without a frame. An id known to
// neither source returns a Texts with every field empty.
Texts commandTexts(MetaModelView& view, txcore::CommandId id)
{
    Texts texts;
    for (const CommandText& t : kCommandTexts)
        if (t.id == id) {
            texts.label = translate(t.label);
            texts.help = translate(t.help);
        }
    if (txcore::IViewHost* host = view.viewHost())
        if (gw::Action* action = host->command(id)) {
            // All four fields are replaced together, so an action with an empty status text also
            // clears the help found in the table.
            texts.label = action->plainLabel();
            texts.help = action->statusText();
            texts.icon = action->icon();
            texts.accelerator = action->shortcutText();
        }
    return texts;
}

// Every site the selection names, expanding whole rows and columns.
std::vector<ModelIndex> selectedSites(const IMetaObjectModel& model, const SiteSelection& selection)
{
    const int rows = model.rowCount();
    const int columns = model.columnCount();
    // One mark per site, stored row by row: with 3 columns, site (2, 1) is element 2 * 3 + 1 = 7.
    // Marking first and collecting later means a site named twice, by itself and through its whole
    // row, comes out once. Negative counts are raised to 0 before the unsigned conversion, which
    // would otherwise ask for a huge vector.
    std::vector<char> marked(std::size_t(std::max(rows, 0)) * std::size_t(std::max(columns, 0)));
    const auto mark = [&](int r, int c) {
        if (r >= 0 && r < rows && c >= 0 && c < columns)
            marked[std::size_t(r) * std::size_t(columns) + std::size_t(c)] = 1;
    };
    for (const ModelIndex& index : selection) {
        // A negative column with a real row names the whole row, and a negative row with a real
        // column the whole column. An index with both negative reaches the last branch, where mark
        // rejects it by its range test.
        if (index.column() < 0 && index.row() >= 0)
            for (int c = 0; c < columns; ++c)
                mark(index.row(), c);
        else if (index.row() < 0 && index.column() >= 0)
            for (int r = 0; r < rows; ++r)
                mark(r, index.column());
        else
            mark(index.row(), index.column());
    }
    // Column by column, top to bottom.
    std::vector<ModelIndex> out;
    // The order matters to toggleSelectedSitesLock, which follows the first entry. With (0, 2) and
    // (3, 1) selected, (3, 1) comes first because column 1 is read before column 2.
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            if (marked[std::size_t(r) * std::size_t(columns) + std::size_t(c)])
                out.push_back(model.makeIndex(r, c));
    return out;
}

// Reports no display once the object model is gone, whatever displayModel would return, so callers
// need just this one null test before they touch sites.
IMetaObjectModel* displayOf(MetaModelView& view)
{
    return view.objectModel() ? view.displayModel() : nullptr;
}

void repaint(MetaModelView& view)
{
    view.Refresh();
}

// One value for all views, kept until the process ends. It is written only through
// setRememberedAbsoluteChange, which keeps it finite.
double absoluteChangeValue = 0.0;

} // namespace

// Out-of-range codes are clamped, not rejected: 7 gives the texts of 5 and -1 those of 0, so the
// returned reference always names a table entry.
const SiteStateText& siteStateText(int state)
{
    return kStates[std::clamp(state, 0, 5)];
}

wxColour stateColour(std::uint8_t state)
{
    static const wxColour kColours[8] = {wxColour(255, 255, 255), wxColour(0, 128, 255),
                                         wxColour(0, 160, 0),     wxColour(255, 200, 0),
                                         wxColour(112, 128, 144), wxColour(160, 0, 255),
                                         wxColour(255, 165, 0),   wxColour(255, 0, 0)};
    // Only the low five bits choose the colour, so flags stored above them have no effect: 0x23
    // gives code 3 and thus (255, 200, 0). A code from 8 to 31 falls back to entry 0, white.
    const int code = state & 0x1F;
    return kColours[code >= 1 && code <= 7 ? code : 0];
}

wxBitmap stateSwatch(std::uint8_t state)
{
    const wxColour colour = stateColour(state);
    wxBitmap bitmap(12, 12);
    wxMemoryDC dc(bitmap);
    dc.SetBrush(wxBrush(colour));
    dc.SetPen(wxPen(*wxBLACK, 1));
    // The rectangle spans the whole bitmap, so brush and pen together set each pixel of the
    // otherwise uninitialised bitmap.
    dc.DrawRectangle(0, 0, 12, 12);
    // The bitmap must be released from the memory DC before it is handed out, since wxWidgets does
    // not allow a bitmap to be used elsewhere while a DC still holds it.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

// The exchanges have to come before the turn. For direction 16 with orientation 3, left becomes
// right (32) and the turn then makes it 128. Turning first would give 64, which the left/right
// exchange no longer touches. A value outside the four directions passes through unchanged.
int modelFillDirection(int direction, int orientation)
{
    // The second test is an else branch so that a value just changed from a to b is not changed
    // straight back.
    const auto exchange = [&](int a, int b) {
        if (direction == a)
            direction = b;
        else if (direction == b)
            direction = a;
    };
    if (orientation & 2)
        exchange(16, 32);
    if (orientation & 4)
        exchange(64, 128);
    if (orientation & 1) {
        switch (direction) {
        case 16:
            direction = 64;
            break;
        case 32:
            direction = 128;
            break;
        case 64:
            direction = 16;
            break;
        case 128:
            direction = 32;
            break;
        default:
            break;
        }
    }
    return direction;
}

int modelInterpolationMode(int mode, int orientation)
{
    // 3 - mode turns 1 into 2 and 2 into 1. Mode 0, interpolation in both directions, has no axis
    // to exchange and is returned as it is.
    if ((orientation & 1) != 0 && (mode == 1 || mode == 2))
        return 3 - mode;
    return mode;
}

bool siteLockingEnabled()
{
    return vellora::Calibration::lockSwitch();
}

void setSiteLockingEnabled(bool on)
{
    vellora::Calibration::setLockSwitch(on);
}

// Replaces the current selection with the sites whose code equals state. Only the code bits of a
// site are compared, so its lock plays no part, while state itself is not masked and must be a
// bare code. If no site matches, the view is given an empty selection.
void selectSitesWithState(MetaModelView& view, std::uint8_t state)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model)
        return;
    ModelSelection selection;
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if ((model->getValueState(model->makeIndex(r, c)) & ValueState::CodeMask) == state)
                selection.add(model->makeIndex(r, c));
    view.setSiteSelection(selection);
    // Must follow setSiteSelection, because it passes on the selection the view holds at that
    // moment.
    view.propagateSelection();
    repaint(view);
}

// Works like selectSitesWithState but looks at the lock flag alone, so sites of any state code can
// match.
void selectSitesWithLock(MetaModelView& view, bool locked)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model)
        return;
    ModelSelection selection;
    // The flag is reduced to a bool before the comparison. Compared directly, the masked bits
    // would equal true only if the flag's value happened to be 1.
    for (int r = 0; r < model->rowCount(); ++r)
        for (int c = 0; c < model->columnCount(); ++c)
            if (((model->getValueState(model->makeIndex(r, c)) & ValueState::Locked) != 0) ==
                locked)
                selection.add(model->makeIndex(r, c));
    view.setSiteSelection(selection);
    view.propagateSelection();
    repaint(view);
}

// Writes the same state to each selected site as one undo step. The selection is expanded before
// the group is opened, so an empty selection leaves no empty step behind.
void setSelectedSitesState(MetaModelView& view, std::uint8_t state)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model)
        return;
    const std::vector<ModelIndex> sites = selectedSites(*model, view.siteSelection());
    if (sites.empty())
        return;
    {
        EditGroup group(model, translate("Assign State"));
        for (const ModelIndex& index : sites)
            model->setValueState(index, state);
    }
    repaint(view);
}

// Follows the pattern of setSelectedSitesState with locks in place of states. The text of the undo
// step tells locking from unlocking.
void setSelectedSitesLocked(MetaModelView& view, bool locked)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model)
        return;
    const std::vector<ModelIndex> sites = selectedSites(*model, view.siteSelection());
    if (sites.empty())
        return;
    {
        EditGroup group(model, translate(locked ? "Lock Sites" : "Unlock Sites"));
        for (const ModelIndex& index : sites)
            model->setLocked(index, locked);
    }
    repaint(view);
}

void toggleSelectedSitesLock(MetaModelView& view)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model)
        return;
    const std::vector<ModelIndex> sites = selectedSites(*model, view.siteSelection());
    // Without a selection there is no first site to follow.
    if (sites.empty())
        return;
    // Every selected site receives the same new lock, so a mixed selection becomes uniform: if the
    // first site is locked and the other four are not, all five end up unlocked. The call expands
    // the selection again and opens the undo step itself.
    setSelectedSitesLocked(view, !model->isLocked(sites.front()));
}

// Ignores the selection and walks the whole display, all within one undo step.
void unlockAllSites(MetaModelView& view)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model)
        return;
    {
        EditGroup group(model, translate("Unlock All Sites"));
        for (int r = 0; r < model->rowCount(); ++r)
            for (int c = 0; c < model->columnCount(); ++c)
                model->setLocked(model->makeIndex(r, c), false);
    }
    repaint(view);
}

// Hands the selection to the model unexpanded. The direction is cast without a check, so callers
// have to pass 16, 32, 64 or 128.
void copyFill(MetaModelView& view, int direction)
{
    IMetaObjectModel* model = displayOf(view);
    if (!model || view.siteSelection().isEmpty())
        return;
    // The display shows the sites in the view's orientation already, so
    // the screen direction is the display's.
    {
        EditGroup group(model, translate("Copy Fill"));
        model->fill(view.siteSelection(), FillDirection(direction));
    }
    repaint(view);
}

void showCopyFillDialog(MetaModelView& view)
{
    if (!view.objectModel())
        return;
    // The dialog runs its own event loop, in which the view can be destroyed. The callback holds
    // the view by reference, so it has to test this guard before using it.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    // The parent is the application's top window and not the view, so the dialog is not among the
    // child windows that go down with the view.
    QuickKeysCopyFill dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                             [&view, alive](int direction) {
                                 if (alive)
                                     copyFill(view, direction);
                             });
    dialog.run();
}

double rememberedAbsoluteChange()
{
    return absoluteChangeValue;
}

void setRememberedAbsoluteChange(double value)
{
    // An infinite or NaN value is stored as 0, which keeps it out of both the next dialog and the
    // offset applied to the sites.
    absoluteChangeValue = std::isfinite(value) ? value : 0.0;
}

// Takes the limits from the object's model but edits through the display, where the selection's
// rows and columns are valid.
void absoluteChange(MetaModelView& view)
{
    IMetaObjectModel* model = view.objectModel();
    IMetaObjectModel* display = displayOf(view);
    if (!model || !display)
        return;
    KnobDialog dialog(&view, translate("Absolute Change"),
                      translate("Enter a value to change the selected site(s) by:"));
    // The largest useful change leads from one limit to the other: with limits -10 and 40 the
    // dialog accepts -50 to 50. Taking the absolute value keeps the range in order even if the
    // limits are reversed, and a span that is not finite gives a range of 0 to 0.
    const double span = model->getMaximum() - model->getMinimum();
    const double r = std::isfinite(span) ? std::fabs(span) : 0.0;
    dialog.setRange(-r, r);
    dialog.setValue(absoluteChangeValue);
    if (dialog.run() != wxID_OK)
        return;
    // Stored only after OK, so cancelling keeps the earlier value. The offset below reads the
    // stored value back and therefore uses the finite one.
    setRememberedAbsoluteChange(dialog.value());
    {
        EditGroup group(display, translate("Absolute Change"));
        const SiteSelection& selection = view.siteSelection();
        // The grid's size is given as columns, then rows, whereas setWeight takes row, then
        // column. A weight is read for each display site, selected or not, so the grid covers the
        // whole display and its positions match the display's.
        WeightGrid weights{std::uint32_t(std::max(display->columnCount(), 0)),
                           std::uint32_t(std::max(display->rowCount(), 0))};
        for (int row = 0; row < display->rowCount(); ++row)
            for (int column = 0; column < display->columnCount(); ++column)
                weights.setWeight(row, column, selection.weight(row, column));
        display->offsetByWeights(weights, float(absoluteChangeValue));
    }
    repaint(view);
}

// Appends in the order the user sees, so moving a block moves its items. Whether an item is
// enabled or checked is decided here once, which makes the menu a snapshot: it has to be built
// anew after the selection, the tools or the lock switch change. Without an object nothing is
// added.
void addObjectViewMenuItems(MetaModelView& view, gw::MenuPopup& menu,
                            const std::function<void(gw::MenuPopup&)>& display)
{
    IMetaObjectModel* model = view.objectModel();
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    if (!object)
        return;
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(&view));
    MetaModelView* v = &view;
    // Turns a function that takes a view into a menu handler without arguments. Each handler
    // copies the guard, because it runs after this function has returned and possibly after the
    // view has been destroyed.
    const auto run = [v, alive](auto fn) {
        return [v, alive, fn] {
            if (alive)
                fn(*v);
        };
    };
    // Adds an item whose texts come from commandTexts and whose handler is guarded by run. Items
    // are enabled unless the caller passes a condition.
    const auto commandItem = [&](gw::MenuPopup& into, txcore::CommandId id, auto fn,
                                 bool enabled = true) {
        const Texts t = commandTexts(view, id);
        gw::MenuItem* item = into.appendItemWithHelp(t.label, t.help, t.icon, run(fn));
        item->Enable(enabled);
        return item;
    };
    // An item whose tool has no opener is still shown, but greyed, so the menu keeps its layout.
    const auto toolItem = [&](gw::MenuPopup& into, txcore::CommandId id, EditorTool tool) {
        commandItem(
            into, id, [tool](MetaModelView& mv) { openEditorTool(tool, mv); }, hasEditorTool(tool));
    };
    const bool hasSelection = !view.siteSelection().isEmpty();

    // This asks for the object's type, while the next block asks the model whether it is a log
    // map. The tests are independent, so a menu can get either block, both or neither, each with
    // its own separator.
    if (dynamic_cast<UserLogMap*>(object)) {
        menu.appendSeparator();
        gw::MenuItem* item = menu.appendItemWithHelp(
            translate("&Edit User Log Map Definition..."),
            translate("Edit the user log map object that this view is derived from."),
            gw::loadIcon("logmap-slice.png"),
            run([](MetaModelView& mv) { openEditorTool(EditorTool::UserLogMap, mv); }));
        item->Enable(hasEditorTool(EditorTool::UserLogMap));
    }
    if (model->isLogMap()) {
        menu.appendSeparator();
        toolItem(menu, cmd::context::applyCorrections, EditorTool::Corrections);
        toolItem(menu, cmd::context::importLog, EditorTool::LogMapBuilder);
    }

    menu.appendSeparator();
    gw::MenuPopup* quick = menu.appendSubMenu(translate("&Quick Keys"), gw::Icon());
    for (txcore::CommandId id :
         {cmd::mathsQuickKeys, cmd::optionsQuickKeys, cmd::selectionQuickKeys}) {
        txcore::IViewHost* host = view.viewHost();
        // The quick keys belong to the frame, so the handler triggers the frame's action directly
        // and does not go through run. It holds a plain pointer, so the action has to live as long
        // as the menu item. Without a frame the item appears with the table's texts, greyed.
        gw::Action* action = host ? host->command(id) : nullptr;
        const Texts t = commandTexts(view, id);
        gw::MenuItem* item = quick->appendItemWithHelp(t.label, t.help, t.icon, [action] {
            if (action) {
                gw::ActionEventArgs args;
                action->trigger(args);
            }
        });
        item->Enable(action != nullptr && action->isEnabled());
    }

    menu.appendSeparator();
    gw::MenuPopup* edit = menu.appendSubMenu(translate("&Edit"), gw::Icon());
    view.addSelectAllMenu(*edit);
    view.addSelectNoneMenu(*edit);
    view.addCopyMenu(*edit);
    view.addPasteMenu(*edit);

    if (object->asVdfItem() && view.offersDefaultValues()) {
        gw::MenuPopup* defaults = menu.appendSubMenu(translate("&Default Value"), gw::Icon());
        // Resetting covers the whole object, so the item depends on default data being there and
        // not on a selection.
        commandItem(
            *defaults, cmd::context::defaultsReset, [](MetaModelView& mv) { mv.resetToDefaults(); },
            view.hasDefaultData());
    }

    gw::MenuPopup* assign = menu.appendSubMenu(translate("&Assign State"), gw::Icon());
    // Six states can be assigned. stateColour also has colours for codes 6 and 7, but those get no
    // item here or under Select.
    for (int state = 0; state < 6; ++state) {
        const Texts set = commandTexts(view, kSetStateIds[state]);
        String label = translate(kStates[state].assignLabel);
        // wxWidgets reads the part of a menu label after a tab as its accelerator. The tab is
        // added only when there is a text to follow it.
        if (!set.accelerator.empty())
            label += String("\t") + set.accelerator;
        gw::MenuItem* item = assign->appendItemWithHelp(
            label, translate(kStates[state].assignHelp),
            gw::Icon::fromBitmap(stateSwatch(std::uint8_t(state))),
            run([state](MetaModelView& mv) { setSelectedSitesState(mv, std::uint8_t(state)); }));
        item->Enable(hasSelection);
    }

    // The caller may pass an empty function. Calling one would throw std::bad_function_call.
    if (display)
        display(menu);

    gw::MenuPopup* select = menu.appendSubMenu(translate("&Select"), gw::Icon());
    // Of the looked-up texts these four items use just the label, so the frame's help, icon and
    // accelerator do not appear on them.
    select->appendItem(commandTexts(view, cmd::selectAll).label,
                       run([](MetaModelView& mv) { mv.selectAll(); }));
    select->appendItem(commandTexts(view, cmd::selectNone).label,
                       run([](MetaModelView& mv) { mv.selectNone(); }));
    select->appendItem(commandTexts(view, cmd::selectRow).label,
                       run([](MetaModelView& mv) { mv.selectRow(); }));
    select->appendItem(commandTexts(view, cmd::selectColumn).label,
                       run([](MetaModelView& mv) { mv.selectColumn(); }));
    select->appendSeparator();
    // These items stay enabled without a selection, since they create one instead of acting on it.
    for (int state = 0; state < 6; ++state) {
        const Texts sel = commandTexts(view, kSelectStateIds[state]);
        String label = translate(kStates[state].selectLabel);
        if (!sel.accelerator.empty())
            label += String("\t") + sel.accelerator;
        select->appendItemWithHelp(
            label, translate(kStates[state].selectHelp),
            gw::Icon::fromBitmap(stateSwatch(std::uint8_t(state))),
            run([state](MetaModelView& mv) { selectSitesWithState(mv, std::uint8_t(state)); }));
    }
    select->appendItemWithHelp(translate("&Locked"), translate("Selects locked sites"), gw::Icon(),
                               run([](MetaModelView& mv) { selectSitesWithLock(mv, true); }));
    select->appendItemWithHelp(translate("&Unlocked"), translate("Selects unlocked sites"),
                               gw::Icon(),
                               run([](MetaModelView& mv) { selectSitesWithLock(mv, false); }));

    gw::MenuPopup* tools = menu.appendSubMenu(translate("Selection Tools"), gw::Icon());
    struct Step
    {
        const char* label;
        int kind; // 0 move, 1 copy, 2 expand, 3 to edge, 4 expand to edge
        // A step of one site, seen on screen: dx -1 is left and 1 right, dy -1 is up and 1 down.
        // In each row of the table exactly one of the two is non-zero.
        int dx;
        int dy;
    };
    // The shortcuts are part of the translated string, so a translation has to keep the tab and a
    // key name wxWidgets can parse. "Expand Selection Left" and "Expand Selection Right" occur
    // twice on purpose of kind: 2 extends by a step, 4 as far as the edge.
    static const Step kSteps[] = {
        {"Move Selection Up\tCtrl-Up", 0, 0, -1},
        {"Move Selection Right\tCtrl-Right", 0, 1, 0},
        {"Move Selection Down\tCtrl-Down", 0, 0, 1},
        {"Move Selection Left\tCtrl-Left", 0, -1, 0},
        {"Copy Selection Up\tAlt-Up", 1, 0, -1},
        {"Copy Selection Right\tAlt-Right", 1, 1, 0},
        {"Copy Selection Down\tAlt-Down", 1, 0, 1},
        {"Copy Selection Left\tAlt-Left", 1, -1, 0},
        {"Expand Selection Up\tShift-Alt-Up", 2, 0, -1},
        {"Expand Selection Right\tShift-Alt-Right", 2, 1, 0},
        {"Expand Selection Down\tShift-Alt-Down", 2, 0, 1},
        {"Expand Selection Left\tShift-Alt-Left", 2, -1, 0},
        {"Set Selection Left\tHome", 3, -1, 0},
        {"Set Selection Right\tEnd", 3, 1, 0},
        {"Set Selection Top\tCtrl-Home", 3, 0, -1},
        {"Set Selection Bottom\tCtrl-End", 3, 0, 1},
        {"Expand Selection Left\tShift-Home", 4, -1, 0},
        {"Expand Selection Right\tShift-End", 4, 1, 0},
        {"Expand Selection Top\tShift-Ctrl-Home", 4, 0, -1},
        {"Expand Selection Bottom\tShift-Ctrl-End", 4, 0, 1},
    };
    for (const Step& step : kSteps) {
        // The step is captured by value, so the handler does not depend on the loop variable,
        // which is gone by the time the item is chosen.
        tools->appendItem(translate(step.label), run([step](MetaModelView& mv) {
                              switch (step.kind) {
                              case 0:
                                  mv.moveSelection(step.dx, step.dy);
                                  break;
                              case 2:
                                  mv.extendSelection(step.dx, step.dy);
                                  break;
                              case 3:
                                  mv.moveCursorToEdge(step.dx, step.dy);
                                  break;
                              case 4:
                                  mv.extendSelectionToEdge(step.dx, step.dy);
                                  break;
                              default:
                                  // Copying a selection is not one of these views'.
                                  break;
                              }
                              mv.Refresh();
                          }));
    }

    gw::MenuPopup* locks = menu.appendSubMenu(translate("&Lock Sites"), gw::Icon());
    commandItem(
        *locks, cmd::context::siteLock, [](MetaModelView& mv) { toggleSelectedSitesLock(mv); },
        hasSelection);
    locks
        ->appendItemWithHelp(translate("Lock selected sites"),
                             translate("Locks the selected sites against edits."), gw::Icon(),
                             run([](MetaModelView& mv) { setSelectedSitesLocked(mv, true); }))
        ->Enable(hasSelection);
    locks
        ->appendItemWithHelp(translate("Unlock selected sites"),
                             translate("Unlocks the selected sites against editing."), gw::Icon(),
                             run([](MetaModelView& mv) { setSelectedSitesLocked(mv, false); }))
        ->Enable(hasSelection);
    commandItem(
        *locks, cmd::context::siteUnlock, [](MetaModelView& mv) { unlockAllSites(mv); },
        hasSelection);
    if (view.menuEnabled()) {
        // The switch is read twice: here for the check mark, and again on the click, so that the
        // click inverts the value in force then and not the one shown when the menu was built. The
        // handler needs no guard because it does not touch the view.
        gw::MenuItem* locking =
            locks->appendCheckItem(translate("Enable Site Locking"), siteLockingEnabled(),
                                   [] { setSiteLockingEnabled(!siteLockingEnabled()); });
        locking->SetHelp(translate(
            "Prevents sites/values that have been flagged as 'locked' from being modified."));
        locking->Enable(hasSelection);
    }

    gw::MenuPopup* modify = menu.appendSubMenu(translate("&Modify"), gw::Icon());
    toolItem(*modify, cmd::context::percentChange, EditorTool::PercentChange);
    commandItem(*modify, cmd::context::absoluteChange,
                [](MetaModelView& mv) { absoluteChange(mv); });
    toolItem(*modify, cmd::context::function, EditorTool::Function);
    modify
        ->appendItemWithHelp(
            translate("Set Value"),
            translate("Set the value of the selected sites.  Also possible by just typing into the "
                      "map."),
            gw::Icon(), run([](MetaModelView& mv) { mv.startEdit(String(), nullptr); }))
        ->Enable(hasSelection);
    toolItem(*modify, cmd::context::smooth, EditorTool::Smoothing);
    commandItem(*modify, cmd::context::copyFill, [](MetaModelView& mv) { showCopyFillDialog(mv); });
    toolItem(*modify, cmd::context::fill, EditorTool::SparseFill);

    // Interpolation acts on the view's display, whose rows are the user's.
    const auto interpolation = [](int mode) {
        // Gives the three items one shared body. Mode 0 interpolates in both directions, 1 along
        // the rows, and any other value along the columns. The empty args only satisfy the
        // signature of the view's event handlers.
        return [mode](MetaModelView& mv) {
            gw::ActionEventArgs args;
            if (mode == 0)
                mv.onInterpolate(true, args);
            else if (mode == 1)
                mv.onInterpolateRows(true, args);
            else
                mv.onInterpolateCols(true, args);
        };
    };
    commandItem(menu, cmd::context::interpolate, interpolation(0));
    IMetaObjectModel* shown = view.displayModel();
    // Rows and columns are offered separately only for a real map. A 1 x 16 display has a single
    // direction to interpolate in, so it gets just the plain item above.
    if (shown && shown->rowCount() > 1 && shown->columnCount() > 1) {
        commandItem(menu, cmd::context::interpolateRows, interpolation(1));
        commandItem(menu, cmd::context::interpolateCols, interpolation(2));
    }

    if (FuelMapTools::isFuelMap(model))
        addFuelMenuItems(view, menu);
}

} // namespace korr
