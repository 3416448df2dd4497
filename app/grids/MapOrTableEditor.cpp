/*
 * Lets a user open a whole map or table in a grid of its own from a button in a value editor. The
 * maker installed by registerMapOrTableEditors finds a session for the parent window and builds
 * the button, whose click creates or re-shows a modeless dialog around a grid panel. The dialog
 * then asks the view host above it for the frame's commands and mirrors them through proxies, so a
 * key pressed in the dialog becomes a menu event, then a proxy call, then the command itself.
 * Links between button, dialog, object and session are guarded or weak pointers, since these may
 * be destroyed in varying order.
 */
#include "app/grids/MapOrTableEditor.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/grids/GridPanels.h"
#include "app/grids/MetaGrid2.h"
#include "app/session/Session.h"
#include "app/value_editors/ComTypeEditor.h"
#include "app/views/AppView.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/ViewServices.h"
#include "core/foundation/base/Exception.h"
#include "ecu/objects/ComType.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"

#include <array>
#include <wx/accel.h>
#include <wx/sizer.h>

namespace korr {

namespace gw = gui::wx;
namespace cmd = txcore::cmd;

namespace {

// This order is also the order in which the proxies are made and the accelerator entries are
// added. The size is spelled out: raising it without adding an id would leave a value-initialised
// id at the end, so change both together.
constexpr std::array<txcore::CommandId, 48> kCommandIds = {
    cmd::undo,
    cmd::redo,
    cmd::editCut,
    cmd::editCopy,
    cmd::editPaste,
    cmd::selectAll,
    cmd::selectNone,
    cmd::selectRow,
    cmd::selectColumn,
    cmd::context::interpolate,
    cmd::context::interpolateRows,
    cmd::context::interpolateCols,
    cmd::context::siteLock,
    cmd::context::siteUnlock,
    cmd::context::percentChange,
    cmd::context::absoluteChange,
    cmd::context::function,
    cmd::context::smooth,
    cmd::context::copyFill,
    cmd::context::fill,
    cmd::context::showRawValues,
    cmd::context::setLimits,
    cmd::context::followHard,
    cmd::context::followSoft,
    cmd::context::resetTrails,
    cmd::context::defaultsReset,
    cmd::context::applyCorrections,
    cmd::context::configureTrails,
    cmd::context::selectSiteAtCursor,
    cmd::context::setStateUnchanged,
    cmd::context::setStateCalibrated,
    cmd::context::setStateChanged,
    cmd::context::setStateCalculated,
    cmd::context::setStatePasted,
    cmd::context::setStateOptimized,
    cmd::context::selectStateUnchanged,
    cmd::context::selectStateCalibrated,
    cmd::context::selectStateChanged,
    cmd::context::selectStateCalculated,
    cmd::context::selectStatePasted,
    cmd::context::selectStateOptimized,
    cmd::context::colourModeDefault,
    cmd::context::colourModeNone,
    cmd::context::colourModeState,
    cmd::context::colourModeStateText,
    cmd::context::colourModeGradient,
    cmd::context::colourModeStateAndGradient,
    cmd::context::lockGrid,
};

// Runs in the base class initialiser, before the constructor's body has tested the object, so null
// has to be accepted here.
String dialogTitle(vellora::MetaObject* object)
{
    return object ? object->name() : String();
}

} // namespace

// The span views an array of static lifetime, so callers may keep it.
std::span<const txcore::CommandId> mapOrTableEditorCommandIds()
{
    return kCommandIds;
}

// ---------------------------------------------------------------------------
// DialogActionProxy
// ---------------------------------------------------------------------------

DialogActionProxy::DialogActionProxy(wxWindow& dialog, int actionId)
    : dialog_(&dialog), actionId_(actionId)
{
    // Keys of an accelerator table arrive as wxEVT_MENU events carrying the entry's id, so binding
    // by that id is what ties a key to this proxy.
    dialog.Bind(wxEVT_MENU, &DialogActionProxy::onCommand, this, actionId_);
}

DialogActionProxy::~DialogActionProxy()
{
    // The weak reference is null once the dialog is destroyed, and there is then nothing to
    // unbind. The arguments must match those of Bind, or the handler stays attached to a dead
    // proxy.
    if (wxWindow* dialog = dialog_.get())
        dialog->Unbind(wxEVT_MENU, &DialogActionProxy::onCommand, this, actionId_);
}

bool DialogActionProxy::run()
{
    // The command is looked up anew: the frame's commands may be gone.
    gw::ActionHandler& handler = gw::ActionHandler::instance();
    // Enabled state is asked at the moment of the key press, so a command disabled since the
    // dialog opened does nothing and false is returned.
    gw::Action* action = handler.findAction(actionId_);
    if (!action || !action->isEnabled())
        return false;
    gw::ActionEventArgs args;
    args.action = action;
    handler.trigger(args);
    return true;
}

void DialogActionProxy::onCommand(wxCommandEvent& event)
{
    // An event that ran no command is skipped, which lets other handlers have it.
    if (!run())
        event.Skip();
}

// ---------------------------------------------------------------------------
// MapOrTableEditorDialog
// ---------------------------------------------------------------------------

MapOrTableEditorDialog::MapOrTableEditorDialog(wxWindow* parent, vellora::MetaObject* object,
                                               txcore::Session* session)
    : gw::Dialog(parent, dialogTitle(object), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      object_(object)
{
    // The table test comes first, so an object answering to both would get the table panel. A null
    // object fails both tests and ends in the exception.
    if (object && object->asTable())
        panel_ = new TableGridPanel(this);
    else if (object && object->asMap())
        panel_ = new MapGridPanel(this);
    else
        throw Exception(String("Invalid Object Type"));
    // The dialog shows the grid alone: the object tool bar (the panel's
    // "show_toolbar") is off.
    panel_->setToolbarVisible(false);
    // The object goes in before anything is measured, since the sizes taken below depend on what
    // the panel shows.
    panel_->setViewObject(session, object);

    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(panel_, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(content, 1, wxEXPAND | wxALL, 0);
    SetSizer(top);
    // Sets the smallest size and fits the window to the sizer; the client size set further down
    // then replaces the fitted size.
    top->SetSizeHints(this);

    // The grid's cell sizes, measured now rather than on the next turn.
    if (MetaGrid2* grid = panel_->grid())
        grid->layoutNow();
    panel_->updateBestSize();
    const int p = gw::dpiPercent(this);
    // Integer arithmetic, rounded down: 100 percent gives 30 pixels, 150 gives 45, and 125 gives
    // 37.
    const int extra = p * 30 / 100;
    const wxSize best = panel_->GetBestSize();
    SetClientSize(wxSize(best.x + extra, best.y + extra));
    Centre();
    bindCommands();
}

MapOrTableEditorDialog::~MapOrTableEditorDialog()
{
    // The proxies go before the windows they are bound to.
    proxies_.clear();
    // Takes the mirrored keys off as well, so that no key is translated into a menu id that has
    // lost its proxy.
    SetAcceleratorTable(wxNullAcceleratorTable);
}

void MapOrTableEditorDialog::bindCommands()
{
    // The search starts at the dialog's parent, which is the button when openDialog made the
    // dialog.
    const txcore::ViewServices* services = txcore::viewServicesOf(GetParent());
    txcore::IViewHost* host = services ? services->host : nullptr;
    if (!host)
        return;
    // The host is captured as a bare pointer. That holds because mirrorGridCommands calls the
    // function while it runs and does not keep it.
    proxies_ =
        mirrorGridCommands(*this, [host](txcore::CommandId id) { return host->command(id); });
}

std::vector<std::unique_ptr<DialogActionProxy>>
mirrorGridCommands(wxWindow& dialog, const std::function<gw::Action*(txcore::CommandId)>& command)
{
    std::vector<std::unique_ptr<DialogActionProxy>> proxies;
    // Calling an empty std::function would throw, so it counts as finding no commands.
    if (!command)
        return proxies;
    std::vector<wxAcceleratorEntry> keys;
    for (txcore::CommandId id : kCommandIds) {
        gw::Action* action = command(id);
        if (!action)
            continue;
        // The proxy listens for the action's own id, not the command id from the list. The
        // accelerator entry below must carry the same id, or the key would reach no proxy.
        proxies.push_back(std::make_unique<DialogActionProxy>(dialog, action->id()));
        const wxAcceleratorEntry& shortcut = action->shortcut();
        // Key code 0 means the action has no shortcut. It keeps its proxy, which still answers a
        // menu event with that id.
        if (shortcut.GetKeyCode() != 0)
            keys.emplace_back(shortcut.GetFlags(), shortcut.GetKeyCode(), action->id());
    }
    // Without a shortcut the dialog's present table stays as it is, rather than being replaced by
    // an empty one.
    if (!keys.empty())
        dialog.SetAcceleratorTable(wxAcceleratorTable(int(keys.size()), keys.data()));
    // The caller has to keep the vector: destroying a proxy unbinds it, so dropping the result
    // would undo the bindings at once.
    return proxies;
}

// ---------------------------------------------------------------------------
// MapOrTableEditorButton
// ---------------------------------------------------------------------------

MapOrTableEditorButton::MapOrTableEditorButton(wxWindow* parent, vellora::MetaObject* object,
                                               txcore::Session* session)
    : gw::Button(parent, gw::loadIcon("pencil.png"), translate(L"Edit")), object_(object),
      session_(session)
{}

MapOrTableEditorButton::~MapOrTableEditorButton()
{
    // A dialog that was destroyed earlier has already cleared the weak reference, so nothing is
    // deleted twice.
    if (MapOrTableEditorDialog* open = dialog_.get())
        delete open;
}

txcore::Session* MapOrTableEditorButton::session() const
{
    // The member holds the guarded base class, and the constructor accepts nothing but a Session,
    // so the static cast restores the true type. Null once the session has gone.
    return static_cast<txcore::Session*>(session_.get());
}

MapOrTableEditorDialog* MapOrTableEditorButton::openDialog()
{
    MapOrTableEditorDialog* open = dialog_.get();
    if (!open) {
        // If the object has gone, null is passed and the dialog's constructor throws. dialog_ is
        // assigned after construction, so it then stays empty and a later click tries again.
        open = new MapOrTableEditorDialog(this, object_.get(), session());
        dialog_ = open;
    }
    open->Show();
    // A dialog that is already open but covered by other windows comes to the front.
    open->Raise();
    return open;
}

void MapOrTableEditorButton::onClicked(wxCommandEvent& event)
{
    openDialog();
    gw::Button::onClicked(event);
}

// ---------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------

txcore::Session* sessionOfWindow(wxWindow* window)
{
    if (txcore::AppView* view = txcore::AppView::fromWindow(window))
        if (auto* session = dynamic_cast<txcore::Session*>(view->session()))
            return session;
    // Also reached when the window has a view whose session is of another type, not just when it
    // has no view.
    const txcore::ViewServices* services = txcore::viewServicesOf(window);
    txcore::IViewHost* host = services ? services->host : nullptr;
    return host ? dynamic_cast<txcore::Session*>(host->session()) : nullptr;
}

void registerMapOrTableEditors()
{
    installMapOrTableEditorMaker([](wxWindow* parent, vellora::ComType& object) -> wxWindow* {
        txcore::Session* session = sessionOfWindow(parent);
        if (!session)
            return nullptr;
        // The session is looked up once, here, and stored in the button; moving the button to
        // another window later would not change it. The parent window owns the button, as with wx
        // child windows generally.
        return new MapOrTableEditorButton(parent, &object, session);
    });
}

} // namespace korr
