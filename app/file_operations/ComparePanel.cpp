/*
 * Compares a source calibration with a destination, shows the differences in groups and copies
 * values across. setSources installs both sides and asks for a refresh; refresh runs the comparer
 * into results_, rebuild turns the results into group models, and the chosen group's model feeds
 * the item grid through the sort proxy. The models work on context_ and the results, so they are
 * reset before those change. Refresh requests are deferred and merged into one call, and the
 * selections are saved before the first of them. Saved state is read into a plain structure first
 * and only then turned into live objects.
 */
#include "app/file_operations/ComparePanel.h"

#include "app/calibration_tools/CalibrationBrowse.h"
#include "app/file_operations/ColumnConfigFrame.h"
#include "app/file_operations/UserScalarTransfer.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/calibration/CalibrationFileIO.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/CalibrationBatch.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/MetaObject.h"
#include "ecu/objects/Profile.h"
#include "ecu/objects/ProfileSpace.h"
#include "ecu/objects/VdfObjectId.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderView.h"
#include "gui/grids/ModelGrid.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/widgets/Splitter.h"

#include <wx/busyinfo.h>
#include <wx/checkbox.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>
#include <wx/utils.h>

#include <algorithm>
#include <cwctype>
#include <exception>
#include <map>
#include <typeindex>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;
using korr::translate;
using vellora::ICalibration;
using vellora::MetaObject;

namespace {

std::vector<korr::GuardedPtr<ComparePanel>>& registry()
{
    // The entries do not keep a panel alive. One that has gone reads as null, so users of the list
    // test each entry.
    static std::vector<korr::GuardedPtr<ComparePanel>> panels;
    return panels;
}

std::wstring panelFolded(const String& text)
{
    std::wstring out = text.toStdWString();
    for (wchar_t& c : out)
        c = wchar_t(std::towlower(wint_t(c)));
    return out;
}

String panelKindName(MetaObject& object)
{
    const vellora::VdfItem* item = object.asVdfItem();
    return vellora::objectKindName(item ? std::int32_t(item->objectId())
                                        : std::int32_t(vellora::VdfObjectId::Undefined));
}

// The name a calibration goes by: a file's path, "Current ECU" for the ECU.
String calibrationName(ICalibration* calibration)
{
    // The cast also yields null for a null pointer, so no calibration at all is named like the
    // ECU.
    if (auto* file = dynamic_cast<vellora::Calibration*>(calibration))
        return file->filePath();
    return translate("Current ECU");
}

// An empty selection means no filter and lets everything through, even a null object. With entries
// present, null is refused before it could be dereferenced.
bool admits(const vellora::ProfileSelection& selection, MetaObject* object)
{
    return selection.entries.empty() || (object && selection.admits(*object));
}

// Pixels at 96 DPI on the window's display (the program's DPI, which
// follows the desktop's text scale).
int dpiScaled(const wxWindow* window, int pixels)
{
    return gw::scaleByDpiValue(window, pixels);
}

} // namespace

// ---- Profiles ----

String profileNamesText(const vellora::ProfileSelection& selection)
{
    // Produces the form readProfileNames takes apart again: entries {-1, 2}, with profile 2 named
    // "Street", become the global name, a semicolon and "Street".
    String text;
    bool first = true;
    for (std::int32_t index : selection.entries) {
        String name;
        if (index == -1)
            name = String(kGlobalProfileName);
        else if (index >= 0 && selection.vdf)
            if (vellora::Profile* profile = selection.vdf->profileAt(index))
                name = profile->name();
        // Entries that cannot be named (below -1, no definition, no such profile, an empty name)
        // are passed over before a separator is written, so they leave no gap in the list.
        if (index < -1 || (index >= 0 && name.empty()))
            continue;
        if (!first)
            text += String(";");
        text += name;
        first = false;
    }
    return text;
}

// Splits the list at semicolons and looks each name up in the definition. The result keeps the
// order of the text and any repeats; a name that is not found is reported and left out, and
// without a definition that applies to every name but the global one.
std::vector<std::int32_t> readProfileNames(const String& names, const vellora::Vdf* vdf,
                                           const std::function<void(const String&)>& report)
{
    std::vector<std::int32_t> out;
    const std::wstring all = names.toStdWString();
    std::size_t start = 0;
    std::size_t count = 0;
    bool reportedCount = false;
    // The start may equal the size, which happens after a trailing semicolon. For "A;" the second
    // pass starts at 2, finds an empty name ending at the size, and stops there. An empty text
    // never enters the loop.
    while (start <= all.size() && !all.empty()) {
        std::size_t end = all.find(L';', start);
        if (end == std::wstring::npos)
            end = all.size();
        const std::wstring name = all.substr(start, end - start);
        start = end + 1;
        if (name.empty()) {
            if (end == all.size())
                break;
            continue;
        }
        // The counter goes up for each non-empty name, whether or not it is known, and before the
        // length is tested. Names over either limit are skipped without a lookup, and one report
        // covers them all.
        if (++count > kMaxProfileNames || name.size() > kMaxProfileNameLength) {
            if (!reportedCount && report)
                report(String(translate("Profile names beyond the first %0 or longer than %1 "
                                        "characters were left out."))
                           .arg(int(kMaxProfileNames))
                           .arg(int(kMaxProfileNameLength))
                           .str());
            reportedCount = true;
            if (end == all.size())
                break;
            continue;
        }
        const String text(name);
        if (text == String(kGlobalProfileName)) {
            out.push_back(-1);
        } else {
            std::int32_t found = -1;
            // The first profile of that name wins when several share it.
            for (int i = 0; vdf && i < vdf->profileCount(); ++i)
                if (vellora::Profile* profile = vdf->profileAt(i); profile && profile->name() == text) {
                    found = i;
                    break;
                }
            if (found >= 0)
                out.push_back(found);
            else if (report)
                report(String(translate("Missing profile: \"%1\"")).arg(text).str());
        }
        if (end == all.size())
            break;
    }
    return out;
}

// ---- Loading a source ----

std::unique_ptr<vellora::Calibration> loadCompareSource(const String& path,
                                                        const vellora::Vdf* destinationDefinition,
                                                        std::vector<String>& warnings)
{
    // The destination's definition is tried first, so that both sides are read by the same one
    // where the file allows it. A null result moves on to the installed definitions.
    if (destinationDefinition)
        if (auto loaded = vellora::tryLoadCalibrationFile(path, *destinationDefinition, warnings))
            return loaded;
    // The installed definition is found through a first load; the file is
    // then loaded again on a copy of it, which the source alone uses.
    std::shared_ptr<vellora::Vdf> installed;
    // Collects the warnings of the trial load apart from the caller's, so that the second load
    // does not report the same things twice.
    std::vector<String> first;
    if (!vellora::loadCalibrationFileAnyDefinition(path, installed, first, nullptr) || !installed)
        return nullptr;
    return vellora::loadCalibrationFile(path, *installed, warnings);
}

// ---- CompareSide ----

void CompareSide::set(ICalibration* calibration, std::shared_ptr<ICalibration> owned,
                      std::shared_ptr<vellora::Vdf> definition)
{
    // The old calibration's signal is cut before anything else changes, so its destruction at the
    // end of this call cannot reach the new state.
    connection_.disconnect();
    connection_ = {};
    // The new side first: the old one may own the definition it uses.
    std::shared_ptr<ICalibration> keep = std::move(owned_);
    std::shared_ptr<vellora::Vdf> keepDefinition = std::move(definition_);
    calibration_ = calibration;
    owned_ = std::move(owned);
    definition_ = std::move(definition);
    // The calibration may belong to someone else and go away first; clearing the pointer then
    // leaves no dangling address. The comparison makes sure that only the calibration now held can
    // clear it.
    if (calibration_)
        connection_ = calibration_->destroyed.connect([this](ICalibration* gone) {
            if (gone == calibration_)
                calibration_ = nullptr;
        });
}

// ---- ComparePanel ----

ComparePanel::ComparePanel(wxWindow* parent)
    : AppViewPanel(parent, "txpanel", wxBORDER_NONE), groups_(new DifferencesSourceModel),
      sortProxy_(new korr::ModelProxySort),
      noSelection_(new EmptyDifferencesModel(translate("No Selection"))),
      multipleSelection_(new EmptyDifferencesModel(translate("Multiple Selection")))
{
    comparer_.snapNearest = true;
    comparer_.aliasWarnings = true;
    // The lists have to exist before buildWindow runs, because it hands them to the grids as
    // models and editor factories.
    for (auto& list : lists_)
        list = korr::RCPtr<EcuObjectListModel>(new EcuObjectListModel);
    buildWindow();
    registry().push_back(korr::GuardedPtr<ComparePanel>(this));
    // Both handlers write to messages_, which is created in buildWindow, so they are connected
    // after it.
    comparer_.message.connect(this, [this](const String& text) { messages_->append(text); });
    converter_.message.connect(this, [this](const String& text) { messages_->append(text); });
    // A placeholder is shown from the start, so the proxy has a source model before the first
    // comparison.
    shown_ = noSelection_.get();
    sortProxy_->setSourceModel(shown_);
    sortProxy_->setSortPolicy(shown_);
    titleText();
    title_->SetLabel(translate("Invalid source or destination").wx_str());
}

ComparePanel::~ComparePanel()
{
    // Entries of panels already gone are swept out in the same pass as this one.
    auto& panels = registry();
    panels.erase(std::remove_if(panels.begin(), panels.end(),
                                [this](const korr::GuardedPtr<ComparePanel>& p) {
                                    return !p || p.get() == this;
                                }),
                 panels.end());
    // The column window is a window of its own whose applied signal leads back to this panel, so
    // it must not outlast it. Null means that it was never opened or has already gone.
    if (ColumnConfigFrame* frame = columnFrame_.get())
        frame->Destroy();
    destinationConnection_.disconnect();
    // The grids are child windows, which the base class destroys only after this class's members
    // are gone. They have to drop the models and editor factories now, while these still exist.
    itemGrid_->setEditorFactory(nullptr);
    itemGrid_->setModel(nullptr);
    groupGrid_->setModel(nullptr);
    for (gw::ModelGrid* grid : listGrids_) {
        grid->setEditorFactory(nullptr);
        grid->setModel(nullptr);
    }
    // This function captures the panel, while the list is reference counted and could be held
    // elsewhere for longer.
    for (auto& list : lists_)
        list->calibration = nullptr;
    // The group models point at context_ and at the results, both of which are members that go
    // away next.
    for (auto& model : inUse_)
        model->reset();
}

std::vector<ComparePanel*> ComparePanel::livePanels()
{
    // The result is a snapshot in order of construction, so a caller can close panels while
    // walking through it without disturbing the registry's iteration.
    std::vector<ComparePanel*> out;
    for (const auto& panel : registry())
        if (panel)
            out.push_back(panel.get());
    return out;
}

void ComparePanel::buildWindow()
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* header = new wxBoxSizer(wxHORIZONTAL);
    title_ = new gw::Label(this, String());
    wxFont bold = title_->GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    title_->SetFont(bold);
    header->Add(title_, 1, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    autoCloseBox_ = new gw::CheckBox(this, translate("Auto Close"));
    autoCloseBox_->SetToolTip(
        translate("Close this tab automatically when a new comparison is done.").wx_str());
    autoCloseBox_->SetValue(true);
    header->Add(autoCloseBox_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    autoRefreshBox_ = new gw::CheckBox(this, translate("Auto Refresh"));
    autoRefreshBox_->SetValue(true);
    header->Add(autoRefreshBox_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    refreshButton_ = new gw::Button(this, translate("&Refresh"));
    // The button is the manual counterpart of auto refresh, which starts on. setAutoRefresh keeps
    // the two opposite from here on.
    refreshButton_->Enable(false);
    header->Add(refreshButton_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    selectSource_ = new gw::Button(this, translate("Select Source File..."));
    header->Add(selectSource_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    sizer->Add(header, 0, wxEXPAND);

    notebook_ = new wxNotebook(this, wxID_ANY);
    // Differences.
    auto* differences = new gw::Splitter(notebook_);
    groupGrid_ = new gw::ModelGridAuto(differences, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    groupGrid_->setModel(groups_.get());
    // Groups and rows are chosen as in a list: a click, Control to add or
    // take away one, Shift for a range.
    groupGrid_->setSelectionMode(4);
    auto* right = new gw::Panel(differences);
    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    itemGrid_ = new gw::ModelGridAuto(right, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    itemGrid_->setModel(sortProxy_.get());
    itemGrid_->setSelectionMode(4);
    gw::HeaderView* headerView = itemGrid_->headerView();
    headerView->setSortable(true);
    headerView->sortChanged.connect(this, [this](int column, int order) { onSort(column, order); });
    rightSizer->Add(itemGrid_, 1, wxEXPAND);
    // The controls wrap onto a second line where the pane is too narrow for
    // one (a narrow window, a large text scale).
    auto* controls = new wxWrapSizer(wxHORIZONTAL, wxREMOVE_LEADING_SPACES);
    copySelection_ = new gw::Button(right, translate("Copy &Selection"));
    copyAll_ = new gw::Button(right, translate("Copy &All"));
    rawBox_ = new gw::CheckBox(right, translate("Use Raw Conversion"));
    // Three states are needed because the box stands for two flags, comparing and displaying with
    // user scalars, and the property page can set them differently.
    userScalarsBox_ = new wxCheckBox(right, wxID_ANY, translate("Enable User Scalars").wx_str(),
                                     wxDefaultPosition, wxDefaultSize,
                                     wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER);
    userScalarsBox_->SetToolTip(
        translate("Take into account scaling options\ne.g. Load Scalar/Load Offset.").wx_str());
    configure_ = new gw::Button(right, translate("&Configure Columns..."));
    createAspect_ = new gw::Button(right, translate("Create Aspect..."));
    for (wxWindow* w : std::initializer_list<wxWindow*>{copySelection_, copyAll_, rawBox_,
                                                        userScalarsBox_})
        controls->Add(w, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    controls->AddStretchSpacer(1);
    controls->Add(configure_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    controls->Add(createAspect_, 0, wxALIGN_CENTER_VERTICAL | wxALL, 5);
    rightSizer->Add(controls, 0, wxEXPAND);
    right->SetSizer(rightSizer);
    differences->setPaneSizes(dpiScaled(this, 300), -1);
    differences->setWindows(groupGrid_, right, true);
    notebook_->AddPage(differences, translate("Differences").wx_str(), true);
    // The object lists.
    const auto listGrid = [this](wxWindow* parent, int list) {
        // The number selects the same slot in lists_ and listGrids_: 0 only in the destination, 1
        // only in the source, 2 ignored in the source, 3 ignored in the destination. fillLists
        // relies on the same numbering.
        auto* grid = new gw::ModelGrid(parent, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
        grid->setModel(lists_[list].get());
        grid->setColWidth(0, dpiScaled(this, 300));
        grid->setColWidth(1, dpiScaled(this, 200));
        // The lists of destination objects (only in it, ignored in it) edit
        // their values.
        if (list == 0 || list == 3) {
            lists_[list]->setEditable(true);
            // Asked each time an editor is made, so the lists follow a later setSources without
            // being told.
            lists_[list]->calibration = [this] { return destination_.get(); };
            grid->setEditorFactory(lists_[list].get());
        }
        listGrids_[list] = grid;
        grid->activated.connect(this, [this, list](korr::ModelIndex index) {
            // The index is checked against the list as it is now, since at() needs a valid row.
            if (lists_[list]->isValidRow(index.row()))
                activateObject(lists_[list]->at(index.row()));
        });
        return grid;
    };
    notebook_->AddPage(listGrid(notebook_, 0), translate("Added").wx_str());
    notebook_->AddPage(listGrid(notebook_, 1), translate("Removed").wx_str());
    auto* ignored = new gw::Splitter(notebook_);
    for (int side = 0; side < 2; ++side) {
        ignoredPanels_[side] = new TitledPanel(ignored);
        // Side 0 is the source and gets list 2, side 1 is the destination and gets list 3,
        // matching the titles that retitle sets.
        ignoredPanels_[side]->setContent(listGrid(ignoredPanels_[side], 2 + side));
    }
    ignored->setWindows(ignoredPanels_[0], ignoredPanels_[1], true);
    notebook_->AddPage(ignored, translate("Ignored").wx_str());
    messages_ = new StringDequeGrid(notebook_);
    notebook_->AddPage(messages_, translate("Messages / Warnings").wx_str());
    sizer->Add(notebook_, 1, wxEXPAND);
    SetSizer(sizer);
    retitle();

    // These connections come after all pages are built because their handlers reach across them; a
    // refresh, for instance, clears the message list on the last page.
    groupGrid_->selectionChanged.connect(this, [this](const korr::ModelSelection&) {
        showSelectedModel();
        updateButtons();
    });
    itemGrid_->selectionChanged.connect(this,
                                        [this](const korr::ModelSelection&) { updateButtons(); });
    // The grid reports a row of the sorted view, while activateRow expects a row of the shown
    // model, so the index is mapped first.
    itemGrid_->activated.connect(this, [this](korr::ModelIndex index) {
        activateRow(shown_, sortProxy_->mapToSource(index));
    });
    // The same option is also a property, so the property definitions are renewed after a change
    // made here.
    autoRefreshBox_->changed.connect(this, [this](bool on) {
        setAutoRefresh(on);
        redefineProperties();
    });
    refreshButton_->clicked.connect(this, [this] { refresh(); });
    selectSource_->clicked.connect(this, [this] { selectSourceFile(); });
    copySelection_->clicked.connect(this, [this] { copySelection(); });
    copyAll_->clicked.connect(this, [this] { copyAll(); });
    configure_->clicked.connect(this, [this] { configureColumns(); });
    createAspect_->clicked.connect(this, [this] { createAspect(); });
    userScalarsBox_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
        // A click sets both flags to one value, which ends any difference between them.
        const bool on = userScalarsBox_->Get3StateValue() != wxCHK_UNCHECKED;
        context_.compareUserScaled = on;
        context_.displayUserScaled = on;
        updateUserScalarBox();
        markDirty(true);
        // Needed besides markDirty, which asks for a refresh only with auto refresh on. A change
        // of scaling is compared again in either case, and a second request does nothing while one
        // is pending.
        requestRefresh();
        redefineProperties();
    });
    updateUserScalarBox();
    updateButtons();
}

String ComparePanel::titleText() const
{
    return String(title_->GetLabel());
}

String ComparePanel::ignoredTitle(int side) const
{
    return ignoredPanels_[side]->title();
}

void ComparePanel::retitle()
{
    // Page numbers 1 and 2 follow the order of the AddPage calls in buildWindow, so moving a page
    // there means changing them here. The pages and both ignored panels must already exist.
    const String current = translate("Current ECU");
    notebook_->SetPageText(1, String(translate("Only in %1")).arg(current).str().wx_str());
    notebook_->SetPageText(2, String(translate("Not in %1")).arg(current).str().wx_str());
    ignoredPanels_[0]->setTitle(
        String(translate("Ignored in %1")).arg(translate("Source")).str());
    ignoredPanels_[1]->setTitle(String(translate("Ignored in %1")).arg(current).str());
}

void ComparePanel::setSources(const vellora::ProfileSelection& sourceProfiles,
                              const vellora::ProfileSelection& destinationProfiles,
                              ICalibration* source, ICalibration* destination,
                              std::shared_ptr<ICalibration> ownedSource,
                              std::shared_ptr<vellora::Vdf> sourceDefinition)
{
    // The selections are noted before the models are reset, so that rebuild can restore them after
    // the next comparison.
    savedGroups_ = selectedGroups();
    savedItems_ = itemGrid_->selection();
    // The models must let go of their objects before source_.set, which may destroy the old source
    // that owns them.
    for (auto& model : inUse_)
        model->reset();
    source_.set(source, std::move(ownedSource), std::move(sourceDefinition));
    destination_.set(destination);
    sourceProfiles_ = sourceProfiles;
    destinationProfiles_ = destinationProfiles;
    sourceIsProfile_ = dynamic_cast<vellora::ProfileSpace*>(source) != nullptr;
    // Any other kind of source leaves sourcePath_ as it was. readState depends on this: it fills
    // in the path of a profile file before calling, and the title below uses it.
    if (auto* file = dynamic_cast<vellora::Calibration*>(source))
        sourcePath_ = file->filePath();
    // The old destination is disconnected before the early return, so a panel without a valid pair
    // no longer reacts to it.
    destinationConnection_.disconnect();
    destinationConnection_ = {};
    if (!source || !destination) {
        title_->SetLabel(translate("Invalid source or destination").wx_str());
        return;
    }
    // Both outer branches end in the file name when a path is known. The word "Source" appears
    // only when there is none.
    const String sourceName = sourceIsProfile_ || sourcePath_.empty()
                                  ? (sourcePath_.empty() ? translate("Source")
                                                         : korr::fileName(sourcePath_))
                                  : korr::fileName(sourcePath_);
    title_->SetLabel(String(translate("Comparing %1 with %2"))
                         .arg(sourceName)
                         .arg(calibrationName(destination))
                         .str()
                         .wx_str());
    destinationConnection_ = destination->calChanged.connect(
        this, [this](const std::vector<vellora::ChangeDetail>&) { onDestinationChanged(); });
    transferUserScalars();
    // The flag is set directly, not through markDirty, so new sources are compared even with auto
    // refresh off or while the panel is hidden.
    dirty_ = true;
    requestRefresh();
}

// Does nothing unless both sides are present. The qualified call is needed because the plain name
// would find this member instead of the free function.
void ComparePanel::transferUserScalars()
{
    if (ICalibration* source = source_.get())
        if (ICalibration* destination = destination_.get())
            txcore::transferUserScalars(*destination, *source);
}

void ComparePanel::onDestinationChanged()
{
    // The visible values are redrawn at once. Whether they still differ is settled only by the
    // next comparison, which markDirty may start.
    if (shown_)
        shown_->emitReset();
    markDirty(true);
}

void ComparePanel::markDirty(bool flag)
{
    dirty_ = flag;
    // With auto refresh off or the panel hidden, only the flag remains. setAutoRefresh and Show
    // look at it later and catch up with a single comparison.
    if (flag && autoRefresh() && IsShownOnScreen())
        requestRefresh();
}

void ComparePanel::requestRefresh()
{
    // Any number of requests before the queued call runs lead to one comparison.
    if (refreshPending_)
        return;
    refreshPending_ = true;
    // Saved only when nothing is stored yet, so the selection noted by setSources is not replaced
    // by what the grid holds after the models were reset.
    if (savedGroups_.empty())
        savedGroups_ = selectedGroups();
    if (savedItems_.isEmpty())
        savedItems_ = itemGrid_->selection();
    // The panel may be gone when the queued call runs, hence the guarded pointer. The flag is
    // tested again because a direct refresh in between clears it and has already done the work.
    korr::GuardedPtr<ComparePanel> self(this);
    CallAfter([self] {
        if (ComparePanel* panel = self.get(); panel && panel->refreshPending_)
            panel->refresh();
    });
}

bool ComparePanel::Show(bool show)
{
    const bool changed = AppViewPanel::Show(show);
    // Changes that arrived while the panel was hidden were only marked, and they are compared now.
    // The base class result is taken first and returned unchanged.
    if (show && dirty_ && autoRefresh())
        requestRefresh();
    return changed;
}

void ComparePanel::refresh()
{
    // A refresh the program asks for directly keeps the selections too.
    if (savedGroups_.empty())
        savedGroups_ = selectedGroups();
    if (savedItems_.isEmpty())
        savedItems_ = itemGrid_->selection();
    // Both flags are cleared before the work starts, so a change announced during the comparison
    // marks the panel dirty again and is not lost.
    dirty_ = false;
    refreshPending_ = false;
    messages_->clear();
    ICalibration* source = source_.get();
    ICalibration* destination = destination_.get();
    if (!source || !destination)
        return;
    wxBusyCursor busy;
    // Counts only comparisons that really run; a refresh with a side missing has returned above.
    ++comparisons_;
    // Repeated here although setSources has done it, because the scalars may have changed since
    // then.
    transferUserScalars();
    // The models are reset before the result lists they were built from are emptied. The checksum
    // model even holds a pointer to one of those vectors.
    for (auto& model : inUse_)
        model->reset();
    comparer_.clearLists();
    results_.differences.clear();
    results_.regionDifferences.clear();
    context_.source = source;
    context_.destination = destination;
    // The comparer takes the opposite of the option: true leaves user scalars out.
    const bool suppress = !context_.compareUserScaled;
    // The destination is passed first, which is why the comparer's "first" lists belong to the
    // destination in fillLists. Entries on one side alone are enough to compare by profile.
    if (sourceProfiles_.entries.empty() && destinationProfiles_.entries.empty())
        comparer_.compare(*destination, *source, results_, suppress);
    else
        comparer_.compareWithProfiles(*destination, *source, results_, destinationProfiles_,
                                      sourceProfiles_, suppress);
    rebuild();
}

void ComparePanel::rebuild()
{
    // Both grids stay frozen until the new groups and selections are in place. There is no return
    // between here and the Thaw calls, and an added one would leave them frozen.
    groupGrid_->Freeze();
    itemGrid_->Freeze();
    // The shown group may be one the rebuild lets go (the checksum group is
    // made anew each time): until a group is chosen again the grid shows
    // the placeholder, with the group's columns.
    const int columns = shown_ ? shown_->columnCount() : 3;
    noSelection_->setColumnCount(columns);
    multipleSelection_->setColumnCount(columns);
    if (shown_ != noSelection_.get() && shown_ != multipleSelection_.get()) {
        shown_ = noSelection_.get();
        // The policy, the source model and the editor factory are moved to the placeholder
        // together, so none of them still refers to a group that is about to be let go.
        sortProxy_->setSortPolicy(shown_);
        sortProxy_->setSourceModel(shown_);
        itemGrid_->setEditorFactory(shown_);
    }
    // Models of the two common kinds go back to their pools for reuse. The checksum model matches
    // neither cast and loses the reference held here when inUse_ is cleared.
    for (auto& model : inUse_) {
        if (auto* single = dynamic_cast<SingleDifferencesModel*>(model.get()))
            singlePool_.push_back(korr::RCPtr<SingleDifferencesModel>(single));
        else if (auto* multi = dynamic_cast<MultiDifferencesModel*>(model.get()))
            multiPool_.push_back(korr::RCPtr<MultiDifferencesModel>(multi));
    }
    inUse_.clear();
    std::vector<korr::RCPtr<DifferencesModel>> singles;
    // Objects without axes are gathered by their dynamic class. The map holds plain pointers, and
    // the references in singles keep the models alive meanwhile.
    std::map<std::type_index, SingleDifferencesModel*> byKind;
    std::vector<korr::RCPtr<MultiDifferencesModel>> multis;
    // In each pair the first object is the destination's and the second the source's. Title and
    // kind come from the source object, so a pair without one is skipped.
    for (const auto& pair : results_.differences) {
        MetaObject* sourceObject = pair.second;
        if (!sourceObject)
            continue;
        // An object with axes gets a group of its own; one without joins the group of its class.
        // Three scalars of one class and two maps therefore give three groups.
        if (sourceObject->axisCount(context_.source) > 0) {
            korr::RCPtr<MultiDifferencesModel> multi;
            const String title = sourceObject->name() + String(" ") + panelKindName(*sourceObject);
            if (!multiPool_.empty()) {
                multi = multiPool_.back();
                multiPool_.pop_back();
                // A reused model needs everything the constructor would have given it: title,
                // context and pair. A new constructor argument has to be set here as well.
                multi->reset();
                multi->setTitle(title);
                multi->setContext(&context_);
                multi->setPair(pair);
            } else {
                multi = korr::RCPtr<MultiDifferencesModel>(
                    new MultiDifferencesModel(title, &context_, pair));
            }
            multis.push_back(multi);
            continue;
        }
        const std::type_index kind(typeid(*sourceObject));
        // A reference into the map, so that the assignment below records the new model and later
        // objects of the same class find it.
        SingleDifferencesModel*& single = byKind[kind];
        if (!single) {
            korr::RCPtr<SingleDifferencesModel> made;
            // The title comes from the first object of the class; those that follow are added
            // under it.
            const String title = korr::pluralOf(panelKindName(*sourceObject));
            if (!singlePool_.empty()) {
                made = singlePool_.back();
                singlePool_.pop_back();
                made->reset();
                made->setTitle(title);
                made->setContext(&context_);
            } else {
                made = korr::RCPtr<SingleDifferencesModel>(
                    new SingleDifferencesModel(title, &context_));
            }
            single = made.get();
            singles.push_back(korr::RCPtr<DifferencesModel>(made.get()));
        }
        single->addPair(pair);
    }
    // This fixes the order of the groups: single values by first appearance, then the region
    // checksums, then tables and maps by title. inUse_ is filled in step, since it holds the
    // references that keep these models alive.
    std::deque<DifferencesModelPtr> rows;
    for (auto& model : singles) {
        rows.push_back(DifferencesModelPtr(model.get()));
        inUse_.push_back(model);
    }
    if (!results_.regionDifferences.empty()) {
        std::vector<RegionPair>* regions = &results_.regionDifferences;
        // This model reads the result vector through a pointer, so it is made anew for each
        // comparison instead of being pooled.
        korr::RCPtr<DifferencesModel> checksums(
            new ChecksumDifferencesModel(translate("Region Checksums"), &context_, regions));
        rows.push_back(DifferencesModelPtr(checksums.get()));
        inUse_.push_back(checksums);
    }
    // The sort ignores case, and being stable it leaves groups of equal title in the order the
    // comparison found them.
    std::stable_sort(multis.begin(), multis.end(), [](const auto& a, const auto& b) {
        return panelFolded(a->title()) < panelFolded(b->title());
    });
    for (auto& multi : multis) {
        rows.push_back(DifferencesModelPtr(multi.get()));
        inUse_.push_back(korr::RCPtr<DifferencesModel>(multi.get()));
    }
    // The empty list is announced before the new rows go in, so the grid lets go of the old groups
    // first.
    groups_->items().clear();
    groups_->emitReset();
    groups_->items() = rows;
    if (!rows.empty())
        groups_->emitRowsInserted(korr::ModelIndex::root(), 0, int(rows.size()) - 1);
    groups_->emitReset();
    fillLists();

    // Groups are remembered by row number, not by what they show. With rows 1 and 5 saved and
    // three groups left, only row 1 is restored; if none fits, the first group is chosen.
    std::vector<int> restore;
    for (int row : savedGroups_)
        if (row >= 0 && row < groups_->count())
            restore.push_back(row);
    if (restore.empty() && groups_->count() > 0)
        restore.push_back(0);
    // Must come before the items are restored: it puts the group's model behind the proxy, and the
    // row counts tested below are those of that model.
    selectGroups(restore);
    const korr::ModelSelection items = savedItems_;
    // Emptied after use because requestRefresh and refresh save a selection only when none is
    // stored. Leftovers would be restored again next time.
    savedGroups_.clear();
    savedItems_.clear();
    korr::ModelSelection kept;
    for (const korr::ModelIndex& index : items)
        if (index.row() < sortProxy_->rowCount())
            kept.add(index);
    // When all the saved rows are gone, the last remaining one is taken: row 9 saved and four rows
    // left selects row 3. With nothing saved, nothing is selected.
    if (kept.isEmpty() && !items.isEmpty() && sortProxy_->rowCount() > 0)
        kept.add(korr::ModelIndex(sortProxy_->rowCount() - 1, 0));
    itemGrid_->setSelection(kept);
    itemGrid_->relayout();
    itemGrid_->Thaw();
    groupGrid_->Thaw();
    updateButtons();
}

void ComparePanel::fillLists()
{
    const auto fill = [](EcuObjectListModel& list, const std::vector<MetaObject*>& objects,
                         const vellora::ProfileSelection& profiles) {
        list.items().clear();
        for (MetaObject* object : objects)
            if (admits(profiles, object))
                list.items().push_back(object);
        list.emitReset();
    };
    // Each list is filtered by the profiles of the side its objects belong to. The comparer's
    // first side is the destination, so lists 0 and 3 use the destination's selection.
    fill(*lists_[0], comparer_.onlyInFirst.items(), destinationProfiles_);
    fill(*lists_[1], comparer_.onlyInSecond.items(), sourceProfiles_);
    fill(*lists_[2], comparer_.ignoredSecond.items(), sourceProfiles_);
    fill(*lists_[3], comparer_.ignoredFirst.items(), destinationProfiles_);
    retitle();
}

std::vector<int> ComparePanel::selectedGroups() const
{
    std::vector<int> rows = groupGrid_->selection().sortedRows();
    // std::unique drops only neighbouring repeats, so it relies on sortedRows returning them side
    // by side.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

void ComparePanel::selectGroups(const std::vector<int>& rows)
{
    korr::ModelSelection selection;
    for (int row : rows)
        selection.add(korr::ModelIndex(row, 0));
    groupGrid_->setSelection(selection);
    // Called directly and not left to the selection signal: after a rebuild the same row number
    // can stand for another model, which must be shown even if the selection looks unchanged.
    showSelectedModel();
    updateButtons();
}

void ComparePanel::showSelectedModel()
{
    // The placeholders take over the column count of the model being left, so the grid keeps its
    // columns while no single group is shown. 3 is used when there is no model to ask.
    const int columns = shown_ ? shown_->columnCount() : 3;
    noSelection_->setColumnCount(columns);
    multipleSelection_->setColumnCount(columns);
    const std::vector<int> rows = selectedGroups();
    // One valid row shows its group, several show the "Multiple Selection" placeholder, and
    // everything else, including a group that has gone, shows "No Selection".
    DifferencesModel* next = noSelection_.get();
    if (rows.size() == 1 && groups_->isValidRow(rows[0]) && groups_->at(rows[0]))
        next = groups_->at(rows[0]).get();
    else if (rows.size() > 1)
        next = multipleSelection_.get();
    shown_ = next;
    sortProxy_->setSortPolicy(next);
    sortProxy_->setSourceModel(next);
    // The editor factory has to change along with the proxy's source, or cells would be edited
    // through the previous group's model.
    itemGrid_->setEditorFactory(next);
    // The user's sort carries over from group to group. A model without that column is left
    // unsorted, but the choice is kept for the next one that has it.
    if (sortColumn_ >= 0 && sortColumn_ < next->columnCount()) {
        sortProxy_->setSort(sortColumn_, korr::ModelSortMode(sortOrder_));
        itemGrid_->headerView()->setSortOrder(sortColumn_, sortOrder_);
    }
    itemGrid_->relayout();
    // A table or map group stands for one object, so selecting the group already makes that object
    // current. In a group of single values, that takes activating a row.
    if (dynamic_cast<MultiDifferencesModel*>(next))
        activateObject(next->destinationObject(0));
}

void ComparePanel::onSort(int column, int order)
{
    const korr::ModelSelection kept = itemGrid_->selection();
    // Column and order are kept in the panel because showSelectedModel applies them again to each
    // model it shows.
    sortColumn_ = column;
    sortOrder_ = order;
    sortProxy_->setSort(column, korr::ModelSortMode(order));
    itemGrid_->setSelection(kept);
}

void ComparePanel::activateRow(DifferencesModel* model, const korr::ModelIndex& index)
{
    // The row must be one of the model itself, not of the sorted view; buildWindow maps it before
    // calling.
    if (model)
        activateObject(model->destinationObject(index.row()));
}

void ComparePanel::activateObject(MetaObject* object)
{
    if (object && session_)
        session_->setCurrentObject(object);
}

void ComparePanel::updateButtons()
{
    // Copy All works through any number of groups. Copy Selection needs exactly one, because the
    // selected rows mean something only in the single model shown.
    const std::vector<int> rows = selectedGroups();
    copyAll_->Enable(!rows.empty());
    copySelection_->Enable(rows.size() == 1 && !itemGrid_->selection().isEmpty());
}

void ComparePanel::copySelection()
{
    ICalibration* destination = destination_.get();
    if (!shown_ || !destination || selectedGroups().size() != 1)
        return;
    const korr::ModelSelection kept = itemGrid_->selection();
    std::vector<int> rows;
    // The selection counts rows as sorted on screen, while convertRows wants the model's own.
    // Screen rows 0 and 1 may be model rows 7 and 2.
    for (int row : kept.sortedRows())
        rows.push_back(sortProxy_->mapToSource(korr::ModelIndex(row, 0)).row());
    // The mapped rows are no longer in order, but repeats of one screen row came side by side and
    // map to equal neighbours, so std::unique still removes them.
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    converter_.clearLists();
    {
        // One batch: the calibration announces the copied values once.
        const vellora::CalibrationBatch batch(destination);
        shown_->convertRows(rows, converter_, rawConversion());
    }
    // The batch has ended with its block by now, and the announced change has reset the shown
    // model through onDestinationChanged. The selection is therefore put back after it, not
    // before.
    itemGrid_->Refresh();
    itemGrid_->setSelection(kept);
}

void ComparePanel::copyAll()
{
    if (!destination_.get())
        return;
    const std::vector<int> rows = selectedGroups();
    // The models are collected with counted references before the first conversion, so they stay
    // alive whatever the conversions cause to happen to the group list.
    std::vector<korr::RCPtr<DifferencesModel>> models;
    for (int row : rows)
        if (groups_->isValidRow(row) && groups_->at(row))
            models.push_back(korr::RCPtr<DifferencesModel>(groups_->at(row).get()));
    {
        // One batch over every group: the calibration announces the copied
        // values once, not a comparison for each written site.
        const vellora::CalibrationBatch batch(destination_.get());
        for (auto& model : models) {
            // Each group starts with empty converter lists, so nothing carries over from the group
            // before.
            converter_.clearLists();
            model->convertAll(converter_, rawConversion());
        }
    }
    // Selects the groups again by the row numbers noted before copying, which also shows the
    // current model and updates the buttons.
    selectGroups(rows);
}

void ComparePanel::configureColumns()
{
    // The window is made once and used again. If it has been destroyed in the meantime, the
    // guarded pointer reads as null and a new one is made and connected.
    if (!columnFrame_) {
        auto* frame = new ColumnConfigFrame(this);
        frame->applied.connect(this, [this](ColumnConfigFrame* f) { onColumnsApplied(f); });
        columnFrame_ = korr::GuardedPtr<ColumnConfigFrame>(frame);
    }
    // The window edits its own copy. Loading the columns at each opening discards edits that were
    // left behind without OK.
    columnFrame_->setColumns(context_.columns().items());
    columnFrame_->Show();
    columnFrame_->Raise();
}

void ComparePanel::onColumnsApplied(ColumnConfigFrame* frame)
{
    // The columns are replaced first, since the column count read next is to include the new ones.
    assignColumnScripts(context_.columns(), frame->columns());
    const int columns = shown_ ? shown_->columnCount() : 3;
    noSelection_->setColumnCount(columns);
    multipleSelection_->setColumnCount(columns);
    if (shown_)
        shown_->emitStructureReset();
    // The script columns are part of what writeState saves, so the layout counts as modified.
    itemGrid_->relayout();
    layoutModified();
}

void ComparePanel::createAspect()
{
    ICalibration* destination = destination_.get();
    EcuMediator* mediator = session_ ? session_->mediator() : nullptr;
    // Without a session or mediator this is null, which no valid destination equals, so the
    // message below appears.
    ICalibration* ecu = mediator ? static_cast<ICalibration*>(mediator->ecu()) : nullptr;
    if (!destination || destination != ecu || !aspectOpener) {
        gw::AppMessageBox(
            translate("Can only generate an aspect file if you are comparing against the "
                      "current ECU."),
            wxOK, this);
        return;
    }
    // Collects the destination object of every difference found, regardless of the groups
    // selected. Pairs without one are skipped.
    std::vector<MetaObject*> objects;
    for (const auto& pair : results_.differences)
        if (pair.first)
            objects.push_back(pair.first);
    aspectOpener(this, objects);
}

void ComparePanel::selectSourceFile()
{
    ICalibration* source = source_.get();
    ICalibration* destination = destination_.get();
    if (!source)
        return;
    const String path = browseCalibrationFileFor(
        this, translate("Select New Source For Compare"), destination, 1, 0, sourcePath_);
    if (path.empty())
        return;
    std::vector<String> warnings;
    // The panel keeps its present source until a new one has loaded: a null result and an
    // exception while loading both end in a message and change nothing.
    try {
        std::unique_ptr<vellora::Calibration> loaded =
            loadCompareSource(path, destination ? destination->vdf() : nullptr, warnings);
        if (!loaded) {
            gw::AppMessageBox(translate("Failed to Load Calibration."), wxOK, this);
            return;
        }
        std::shared_ptr<ICalibration> owned(loaded.release());
        ICalibration* raw = owned.get();
        // The source's profile selection is emptied because its entries are indexes into the old
        // source's definition. The destination stays the same, and so do its profiles.
        setSources({}, destinationProfiles_, raw, destination, owned);
    } catch (const std::exception& e) {
        gw::AppMessageBox(String(translate("Failed to Load Calibration.\n\n")) +
                            String::fromUtf8(e.what()),
                        wxOK, this);
    }
}

// ---- Options ----

bool ComparePanel::autoRefresh() const
{
    return autoRefreshBox_->GetValue();
}

void ComparePanel::setAutoRefresh(bool on)
{
    autoRefreshBox_->SetValue(on);
    refreshButton_->Enable(!on);
    // Changes that were only marked while the option was off are compared as soon as it is turned
    // on.
    if (on && dirty_)
        requestRefresh();
}

bool ComparePanel::autoClose() const
{
    return autoCloseBox_->GetValue();
}

void ComparePanel::setAutoClose(bool on)
{
    autoCloseBox_->SetValue(on);
}

bool ComparePanel::rawConversion() const
{
    return rawBox_->GetValue();
}

void ComparePanel::setRawConversion(bool on)
{
    // The box is the only store of this option. It affects copying, not comparing, so no refresh
    // is asked for.
    rawBox_->SetValue(on);
}

void ComparePanel::setSnapNearest(bool on)
{
    comparer_.snapNearest = on;
    optionsChanged();
}

void ComparePanel::setAliasWarnings(bool on)
{
    comparer_.aliasWarnings = on;
    optionsChanged();
}

void ComparePanel::setCompareUserScaled(bool on)
{
    context_.compareUserScaled = on;
    updateUserScalarBox();
    optionsChanged();
}

void ComparePanel::setDisplayUserScaled(bool on)
{
    context_.displayUserScaled = on;
    updateUserScalarBox();
    optionsChanged();
}

void ComparePanel::optionsChanged()
{
    // Like setSources, this bypasses markDirty, so a changed option is compared again even when
    // auto refresh is off.
    dirty_ = true;
    requestRefresh();
}

void ComparePanel::updateUserScalarBox()
{
    // Comparing with user scalars but displaying without them, or the reverse, shows the
    // undetermined state. Setting the value from code raises no wxEVT_CHECKBOX, so the click
    // handler does not run again.
    if (context_.compareUserScaled != context_.displayUserScaled)
        userScalarsBox_->Set3StateValue(wxCHK_UNDETERMINED);
    else
        userScalarsBox_->Set3StateValue(context_.compareUserScaled ? wxCHK_CHECKED
                                                                   : wxCHK_UNCHECKED);
}

void ComparePanel::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    korr::PropertyCategory* display =
        model.findOrAddCategory(String("display_options"), translate("Display Options"));
    korr::PropertyCategory* compare =
        model.findOrAddCategory(String("compconv_options"), translate("Compare/Convert Options"));
    // The property functions may be called after the panel is gone. They then read as false and
    // ignore a new value.
    korr::GuardedPtr<ComparePanel> alive(this);
    const auto add = [&](korr::PropertyCategory* category, const char* key, const char* label,
                         const char* help, std::function<bool(ComparePanel&)> get,
                         std::function<void(ComparePanel&, bool)> set) {
        auto property = korr::makeProperty(
            korr::BoolPropertyPolicy(),
            korr::describeProperty(String(key), translate(label), translate(help)),
            [alive, get] { return alive && get(*alive.get()); },
            [alive, set](bool on) {
                if (alive)
                    set(*alive.get(), on);
            });
        model.addProperty(property.get(), category);
    };
    // The key "user_scaled" is used twice, once in each category: this one controls display, the
    // later one comparing.
    add(display, "user_scaled", "User Scaled",
        "If set, user scalars are enabled when displaying values.",
        [](ComparePanel& p) { return p.displayUserScaled(); },
        [](ComparePanel& p, bool on) { p.setDisplayUserScaled(on); });
    add(display, "auto_refresh", "Auto Refresh",
        "Automatically refresh the view when changes are made.",
        [](ComparePanel& p) { return p.autoRefresh(); },
        [](ComparePanel& p, bool on) { p.setAutoRefresh(on); });
    add(compare, "user_scaled", "User Scaled",
        "If set, user scalars are enabled when comparing values.",
        [](ComparePanel& p) { return p.compareUserScaled(); },
        [](ComparePanel& p, bool on) { p.setCompareUserScaled(on); });
    add(compare, "snap_nearest", "Snap Nearest",
        "If set, real values are snapped to the nearest target value to account for small "
        "rounding errors.",
        [](ComparePanel& p) { return p.snapNearest(); },
        [](ComparePanel& p, bool on) { p.setSnapNearest(on); });
    add(compare, "alias_warnings", "Alias Warnings",
        "If set, warnings about aliased values in the compare are given.  Aliased items occupy "
        "the same memory address and therefore may have conflicting comparison/conversion "
        "values.",
        [](ComparePanel& p) { return p.aliasWarnings(); },
        [](ComparePanel& p, bool on) { p.setAliasWarnings(on); });
    add(compare, "convert_raw", "Use Raw Conversions",
        "Convert items using a direct copy of its underlying raw value.",
        [](ComparePanel& p) { return p.rawConversion(); },
        [](ComparePanel& p, bool on) { p.setRawConversion(on); });
}

void ComparePanel::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    // The cast gives null for any other kind of session. The lists then have none either, and
    // opening a table or map from them throws.
    session_ = dynamic_cast<Session*>(session);
    for (auto& list : lists_)
        list->setSession(session_);
}

void ComparePanel::collectObjects(ViewObjectList&) {}

gw::Icon ComparePanel::icon()
{
    return gw::loadIcon("compare.png");
}

// ---- Saved state ----

void ComparePanel::report(korr::Archive& archive, const String& text)
{
    // The tab's title goes in front so that reports from several panels can be told apart: a tab
    // named "Dyno" gives "Dyno Tab: " and the text.
    const String tab = title();
    const String prefix = tab.empty() ? translate("Comparison Panel: ")
                                      : String(translate("%0 Tab: ")).arg(tab).str();
    archive.report(prefix + text);
}

void ComparePanel::serialize(korr::Archive& archive)
{
    // The session has to be set before the state is read, because readState takes the current ECU
    // from the session's mediator.
    if (archive.loading())
        setSession(IViewSession::fromContext(archive));
    AppViewPanel::serialize(archive);
    if (archive.loading())
        readState(archive);
    else
        writeState(archive);
}

namespace {

// Used for both directions, so writing and reading agree on the element names. If the element is
// absent, the names stay as they were.
void transferProfiles(korr::Archive& archive, String& names)
{
    korr::ArchiveElement profiles(L"profiles", archive);
    if (profiles)
        korr::transferElement(archive, L"names", names);
}

} // namespace

void ComparePanel::writeState(korr::Archive& archive)
{
    korr::ArchiveElement comparison(L"comparison", archive);
    if (!comparison)
        return;
    // Values are transferred by reference in both directions, so writing works on local copies and
    // leaves the panel's own state alone.
    bool close = autoClose();
    korr::transferElement(archive, L"auto_close", close);
    std::deque<ColumnScriptEntry> columns = context_.columns().items();
    transferColumnScripts(archive, columns);
    // A side is written only while it exists. For the destination just the profile names are kept,
    // since readState always takes the current ECU for it.
    if (source_.get()) {
        korr::ArchiveElement src(L"src", archive);
        String path = sourcePath_;
        // The element's name records the kind of source: "profile" for a profile file, "cal" for a
        // calibration. The reader tells them apart by which one is filled.
        korr::transferElement(archive, sourceIsProfile_ ? L"profile" : L"cal", path);
        String names = profileNamesText(sourceProfiles_);
        transferProfiles(archive, names);
    }
    if (destination_.get()) {
        korr::ArchiveElement dst(L"dst", archive);
        String names = profileNamesText(destinationProfiles_);
        transferProfiles(archive, names);
    }
}

SavedComparison readSavedComparison(korr::Archive& archive)
{
    // Works without a panel or a session and loads no calibration. If the element is missing,
    // present stays false and the rest must not be used.
    SavedComparison saved;
    korr::ArchiveElement comparison(L"comparison", archive);
    if (!comparison)
        return saved;
    saved.present = true;
    korr::transferElement(archive, L"auto_close", saved.autoClose);
    transferColumnScripts(archive, saved.columns);
    {
        // The enclosing block closes this element before "dst" is opened, which makes the two
        // siblings and not nested.
        korr::ArchiveElement src(L"src", archive);
        if (src) {
            saved.hasSource = true;
            korr::transferElement(archive, L"cal", saved.sourcePath);
            // "profile" is looked for only when "cal" gave no path, so a calibration wins if both
            // are filled.
            if (saved.sourcePath.empty()) {
                korr::transferElement(archive, L"profile", saved.sourcePath);
                saved.sourceIsProfile = !saved.sourcePath.empty();
            }
            transferProfiles(archive, saved.sourceNames);
        }
    }
    korr::ArchiveElement dst(L"dst", archive);
    if (dst) {
        saved.hasDestination = true;
        transferProfiles(archive, saved.destinationNames);
    }
    return saved;
}

void ComparePanel::readState(korr::Archive& archive)
{
    const SavedComparison saved = readSavedComparison(archive);
    if (!saved.present)
        return;
    setAutoClose(saved.autoClose);
    assignColumnScripts(context_.columns(), saved.columns);
    const auto reporter = [this, &archive](const String& text) { report(archive, text); };

    ICalibration* source = nullptr;
    std::shared_ptr<ICalibration> owned;
    vellora::ProfileSelection sourceProfiles;
    const String& path = saved.sourcePath;
    ICalibration* current = nullptr;
    // Without a session or mediator there is no current ECU. The source is then loaded without a
    // definition to prefer, and the destination stays null.
    if (EcuMediator* mediator = session_ ? session_->mediator() : nullptr)
        current = mediator->ecu();
    if (saved.hasSource) {
        try {
            // A missing file is only reported. Reading goes on, and setSources then shows the
            // panel with an invalid source.
            if (path.empty() || !korr::pathExists(path)) {
                reporter(translate("Source file not found: ") + path);
            } else if (saved.sourceIsProfile) {
                // A failed load leaves source null without a report here; the check after the
                // branches reports it.
                auto space = std::make_shared<vellora::ProfileSpace>();
                if (space->load(path)) {
                    owned = space;
                    source = space.get();
                }
            } else {
                std::vector<String> warnings;
                std::unique_ptr<vellora::Calibration> loaded =
                    loadCompareSource(path, current ? current->vdf() : nullptr, warnings);
                for (const String& warning : warnings)
                    reporter(warning);
                if (loaded) {
                    owned = std::shared_ptr<ICalibration>(loaded.release());
                    source = owned.get();
                }
            }
            // The path is tested again so that a file already reported as missing is not also
            // reported as failed to load.
            if (!path.empty() && korr::pathExists(path)) {
                if (source) {
                    sourceProfiles.vdf = source->vdf();
                    // The saved names are looked up in the definition of the source just loaded,
                    // because profiles are held as indexes and those fit only one definition.
                    sourceProfiles.entries =
                        readProfileNames(saved.sourceNames, source->vdf(), reporter);
                } else {
                    reporter(translate("Failed to load source for comparison"));
                }
            }
        } catch (const std::exception& e) {
            reporter(String(translate("Failed to load source file for comparison:\n")) +
                     String::fromUtf8(e.what()));
            // The exception may come after the source was assigned, for example while the names
            // were read, so the pointer and its owner are both dropped.
            source = nullptr;
            owned.reset();
        }
    }
    ICalibration* destination = nullptr;
    vellora::ProfileSelection destinationProfiles;
    if (saved.hasDestination) {
        try {
            destination = current;
            if (destination) {
                destinationProfiles.vdf = destination->vdf();
                destinationProfiles.entries =
                    readProfileNames(saved.destinationNames, destination->vdf(), reporter);
            }
        } catch (const std::exception& e) {
            reporter(String(translate("Failed to load destination file for comparison:\n")) +
                     String::fromUtf8(e.what()));
            destination = nullptr;
        }
    }
    // Set before the call so that the title can show the name of a profile file, and again after
    // it because setSources replaces the path with the calibration's own. The kind is restored
    // too, since a source that failed to load would leave it false.
    sourcePath_ = path;
    setSources(sourceProfiles, destinationProfiles, source, destination, owned);
    sourcePath_ = path;
    sourceIsProfile_ = saved.sourceIsProfile;
}

void registerCompareViews()
{
    // The factory can use plain new because a wxWindow deletes its children, so the panel belongs
    // to the parent it is given.
    korr::ViewRegistry::instance().registerView(
        typeid(ComparePanel), String("ComparePanel"),
        [](wxWindow* parent) -> wxWindow* { return new ComparePanel(parent); });
}

} // namespace txcore
