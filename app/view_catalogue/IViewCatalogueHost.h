#pragma once
// IViewCatalogueHost: what the view catalogue's entries and panels need of
// the program above them: the current work page and the docking of a new
// window on it, the views of every kind the catalogue offers (made by kind
// with an argument record), the channel and option lists, the current
// session, the frame's edit commands, the dialogs of the user objects and
// the editors of existing ones, and the main document area's tabs.
// The work pages' view openers implement it; start-up installs it through
// ViewCatalogueHostHook; tests install a fake. Without a host nothing opens.
// Main thread only.
#include "core/foundation/base/String.h"
#include "platform/hooks/GlobalHook.h"

#include <vector>

class wxWindow;

namespace korr {
class IMetaObjectModel;
class ISession;
} // namespace korr

namespace vellora {
class MetaObject;
class Option;
class Parameter;
} // namespace vellora

namespace txcore {

class DockComponent;
class IWorkPage;

// The kinds of view a catalogue entry makes.
enum class CatalogueViewKind : int
{
    AspectSelector,
    Audit,
    Button,
    CheckBox,
    RadioButton,
    ToggleButton,
    Dial,
    GroupPanel,
    Image,
    Label,
    Media,
    Notes,
    NumberEdit,
    OptionEditor,
    OptionsFullList,
    Sequencer,
    SignalGenerator,
    TachoGauge,
    BarGauge,
    NumberGauge,
    Scope,
    Graph,
    Grid,
    Slice,
    SiteTarget,
    LogMapControl,
};

// What a view of a kind is made with.
struct CatalogueViewArgs
{
    korr::ISession* session = nullptr;
    IWorkPage* page = nullptr;
    // The object of object kinds (a gauge's parameter, the log map of a
    // control view); null for the others.
    vellora::MetaObject* object = nullptr;
    // The object's data model for the graph, grid, slice and site target.
    korr::IMetaObjectModel* model = nullptr;
    // A slice's preset axis; -1 leaves the view's own.
    int sliceAxis = -1;
};

// The frame's edit commands as the catalogue's menus show them.
enum class CatalogueEditCommand : int
{
    Cut,
    Copy,
    Paste,
    Delete,
};

struct CatalogueCommandText
{
    korr::String label; // the menu text without its accelerator
    korr::String keys;  // the accelerator text, empty when none
};

// The dialogs and editors of user objects the catalogue opens.
enum class CatalogueDialog : int
{
    CreateFunctionObject,
    CreateUserLogMap,
    ManageUserObjects,
};

class IViewCatalogueHost
{
public:
    // The work page the main frame shows, or null.
    virtual IWorkPage* currentPage() = 0;
    // Docks a new window on the page and places it as the page places new
    // windows; the window is deleted when it cannot be docked.
    virtual void dockNewWindow(IWorkPage* page, DockComponent* window) = 0;
    // Makes a new view of the kind on the page and docks it there as the
    // page places new windows; its docked window, or null when the kind
    // cannot be made.
    virtual DockComponent* createView(CatalogueViewKind kind, const CatalogueViewArgs& args) = 0;
    // The same for a list (made, docked and placed) holding the parameters in order, sized to them;
    // an empty title gives "Channels".
    virtual DockComponent*
    createChannelList(korr::ISession* session, IWorkPage* page, const korr::String& title,
                      const std::vector<vellora::Parameter*>& parameters) = 0;
    // A new option selection list; an empty title gives "Option Selection List".
    virtual DockComponent* createOptionList(korr::ISession* session, IWorkPage* page,
                                            const korr::String& title,
                                            const std::vector<vellora::Option*>& options) = 0;
    // Puts `tab` as a tab into the docked window `window` (both on one page).
    virtual bool addAsTab(DockComponent* window, DockComponent* tab) = 0;
    // The session of the main frame, or null.
    virtual korr::ISession* currentSession() = 0;
    virtual CatalogueCommandText commandText(CatalogueEditCommand command) = 0;
    // Whether the dialog exists here; missing ones are shown disabled.
    virtual bool hasDialog(CatalogueDialog dialog) = 0;
    virtual void openDialog(CatalogueDialog dialog) = 0;
    // Whether an existing user object (a function object, a user log map)
    // has its editor here, and opening it (the open one raised); false when
    // nothing opened. None by default.
    virtual bool canEditObject(const vellora::MetaObject* object) { return false; }
    virtual bool editObject(vellora::MetaObject* object) { return false; }
    // The main document area: whether its layout is locked, a new tab in it
    // with the title and the named icon (null: none made), making a page
    // its current tab, and its window (frozen while views are added; null:
    // none). None of them by default.
    virtual bool isDocumentLayoutLocked() { return false; }
    virtual IWorkPage* newTab(const korr::String& title, const korr::String& icon) { return nullptr; }
    virtual void showPage(IWorkPage* page) {}
    virtual wxWindow* documentArea() { return nullptr; }

protected:
    ~IViewCatalogueHost() = default;
};

struct ViewCatalogueHostTag;
using ViewCatalogueHostHook = korr::GlobalHook<ViewCatalogueHostTag, IViewCatalogueHost*>;

// The installed host, or null.
inline IViewCatalogueHost* viewCatalogueHost()
{
    return ViewCatalogueHostHook::get();
}

} // namespace txcore
