/*
 * Drives one FileBrowserPanel from a bar of tool buttons, two ECU selectors and a list of
 * favourite folders. The selected name and version are turned into a file pattern for the panel
 * and, while ECU folders are on, into a folder below the root folder to which the panel is sent.
 * The panel's folderChanged comes back to keep the favourite selector in step with the folder
 * shown. The panel is best set before buildTools(), which adds the refresh tool only when there is
 * one. Changes to tools or selectors end in relayout(), which decides between icons with text and
 * icons alone.
 */
#include "app/file_browser/FileBrowserToolBar.h"

#include "app/file_browser/FileBrowserPanel.h"
#include "app/file_browser/FileNameText.h"
#include "app/file_browser/FilePlacesPanel.h"
#include "app/layout_model/EcuFileFilter.h"
#include "core/foundation/paths/NativePath.h"
#include "ecu/definition/EcuIdentity.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/FileListGrid.h"
#include "gui/windows/FileTreeGrid.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <filesystem>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/dc.h>
#include <wx/dcclient.h>
#include <wx/textdlg.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;
namespace fs = std::filesystem;

namespace {

// The selectors' widths before the first refill and their widest.
constexpr int kSelectorWidth = 80;
constexpr int kFavouriteSelectorWidth = 120;
// This limit holds for selectors resized by selectorSize(). Like the widths above it is meant for
// 100 percent scaling and is multiplied by the dpi percentage where it is used.
constexpr int kWidestSelector = 120;

// System colour entries of the art: button face, highlight, button text.
constexpr int kButtonFace = 15;
constexpr int kHighlight = 13;
constexpr int kButtonText = 18;

String tr(const char* text)
{
    return korr::translate(String(text));
}

// An ECU text as it may stand in a file name: no separators.
String fileNamePart(const String& text)
{
    // Both kinds of slash are replaced, so "A/B\C" becomes "A_B_C". A slash left in would make the
    // pattern or extension built from the text look like a path.
    String out = text;
    out.Replace("/", "_");
    out.Replace("\\", "_");
    return out;
}

// Paints the bar in the system colours. Background and text colours are looked up at each drawing,
// so a changed colour shows with the next paint; the two set in the constructor serve the drawing
// inherited from the generic art.
class FileBrowserToolBarArt : public wxAuiGenericToolBarArt
{
public:
    FileBrowserToolBarArt()
    {
        m_baseColour = gw::systemColour(kButtonFace);
        m_highlightColour = gw::systemColour(kHighlight);
    }
    wxAuiToolBarArt* Clone() override { return new FileBrowserToolBarArt(); }

    void DrawPlainBackground(wxDC& dc, wxWindow*, const wxRect& rect) override
    {
        // Without the transparent pen DrawRectangle would add an outline to the bar.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(gw::systemColour(kButtonFace)));
        dc.DrawRectangle(rect);
    }

    void DrawLabel(wxDC& dc, wxWindow*, const wxAuiToolBarItem& item, const wxRect& rect) override
    {
        dc.SetFont(m_font);
        dc.SetTextForeground(gw::systemColour(kButtonText));
        // One baseline for every label, whatever its letters.
        const int height = dc.GetTextExtent("ABCDHgj").y;
        // The clip ends one pixel before the item does, and the maximum keeps the width from going
        // below zero. With an item 24 high and a line height of 16 the text starts 4 pixels down.
        wxDCClipper clip(dc, wxRect(rect.x, rect.y, std::max(0, rect.width - 1), rect.height));
        dc.DrawText(item.GetLabel(), rect.x + 1, rect.y + (rect.height - height) / 2);
    }

    // A control's label goes under it, and only when the tools show their
    // texts below them and the control is as wide as the label.
    void DrawControlLabel(wxDC& dc, wxWindow*, const wxAuiToolBarItem& item,
                          const wxRect& rect) override
    {
        if (!(m_flags & wxAUI_TB_TEXT) || m_textOrientation != wxAUI_TBTOOL_TEXT_BOTTOM)
            return;
        if (item.GetLabel().empty())
            return;
        dc.SetFont(m_font);
        dc.SetTextForeground(gw::systemColour(kButtonText));
        const int lineHeight = dc.GetTextExtent("ABCDHgj").y;
        const int width = dc.GetTextExtent(item.GetLabel()).x;
        // A label that does not fit is left out altogether, not cut. A 50 pixel label under an 80
        // pixel control starts 15 pixels in, which centres it.
        if (rect.width < width)
            return;
        dc.DrawText(item.GetLabel(), rect.x + (rect.width - width) / 2,
                    rect.y + rect.height - lineHeight - 1);
    }
};

} // namespace

FileBrowserToolBar::FileBrowserToolBar(wxWindow* parent)
    : gw::AuiToolBar(parent, wxAUI_TB_PLAIN_BACKGROUND | wxAUI_TB_NO_AUTORESIZE | wxAUI_TB_TEXT |
                                 wxAUI_TB_OVERFLOW)
{
    // The bar takes ownership of the art object, so it is not deleted here.
    SetArtProvider(new FileBrowserToolBarArt());
    SetOverflowVisible(true);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping lets the base class handle the size event as well, which it needs to place its
        // items. The deferred call reads the client size afresh, since more size events may have
        // come in between.
        event.Skip();
        const int width = event.GetSize().x;
        // Not while the bar is being laid out: after the size has settled.
        if (showsTextFor(width, widthWithText_) != showsText_)
            CallAfter([this] { fitToolText(GetClientSize().x); });
    });
}

FileBrowserToolBar::~FileBrowserToolBar()
{
    gw::ActionHandler::instance().unregisterAuiToolBar(this);
}

void FileBrowserToolBar::setFavouritesFolder(const String& folder)
{
    // The refill does nothing while the selector does not exist, and buildTools() refills it
    // again, so the folder may be set before or after the tools are built.
    favourites_.setFolder(folder);
    refillFavouriteSelector();
}

void FileBrowserToolBar::setPanel(FileBrowserPanel* panel)
{
    panel_ = panel;
    if (!panel_)
        return;
    // The string in the signal is empty for a shell folder without a file-system path, so the
    // panel is asked for its item instead.
    panel_->folderChanged.connect(
        this, [this](const String&) { onPanelFolderChanged(panel_->currentItemPath()); });
}

// Makes one action, puts it at the end of the bar and keeps it in actions_. The pointer returned
// is not owned by the caller; it stays good when the vector grows, because the vector holds
// unique_ptrs.
gw::Action* FileBrowserToolBar::addTool(const char* icon, const char* label, const char* tooltip,
                                        bool toggle, std::function<void(bool)> run)
{
    auto action = std::make_unique<gw::Action>();
    action->set(this, tr(label), tr(tooltip), gw::loadIcon(icon));
    action->setTooltip(tr(tooltip));
    if (toggle)
        action->setCheckable();
    // The setters for the toggles call setChecked() themselves. Were that announcement to run the
    // tool, the setter would call itself again through here.
    action->triggered.connect(
        this, [this, run = std::move(run)](bool checked, gw::ActionEventArgs& args) {
            // A toggle's state change is announced too: only a click runs it.
            if (!args.event && args.action && args.action->isCheckable() && !args.handled)
                return false;
            // The functions given in buildTools() use panel_ without testing it and depend on this
            // check. Without a panel a click has no effect.
            if (panel_)
                run(checked);
            return true;
        });
    action->addToAuiToolBar(*this);
    actions_.push_back(std::move(action));
    return actions_.back().get();
}

// Adds the tools and selectors in the order they stand on the bar, then fills the favourites and
// lays the bar out. The toggles' actions are kept in members so that the setters can later update
// their checked and enabled states.
void FileBrowserToolBar::buildTools()
{
    addTool("arrow-back.png", "Back", "Back", false, [this](bool) { panel_->back(); });
    addTool("arrow-forward.png", "Forward", "Forward", false, [this](bool) { panel_->forward(); });
    addTool("arrow-up.png", "Up", "Up", false, [this](bool) { panel_->up(); });
    if (panel_)
        addTool("refresh.png", "Refresh", "Refresh\tF5", false, [this](bool) { refresh(); });
    addTool("folder-new.png", "New Folder", "New Folder", false,
            [this](bool) { panel_->fileList()->newFolder(); });
    addTool("folder-root.png", "Goto Root Folder", "Goto Root Folder", false,
            [this](bool) { goToRootFolder(); });
    addTool("folder-set-root.png", "Set As Root Folder", "Set As Root Folder", false,
            [this](bool) { setAsRootFolder(); });
    showTreeTool_ = addTool("folder-tree.png", "Show Folder Tree", "Show Folder Tree Panel", true,
                            [this](bool on) { setShowFolderTree(on); });
    showPlacesTool_ = addTool("folder-places.png", "Show Places", "Show Places Panel", true,
                              [this](bool on) { setShowPlaces(on); });
    AddSeparator();
    // A click stores the setting and then moves the panel to the matching folder. The setter alone
    // does not move it, so code can set the state without changing the folder shown.
    ecuFoldersTool_ =
        addTool("folder-ecus.png", "Use ECU Folders", "Use ECU Folders", true, [this](bool on) {
            setUseEcuFolders(on);
            applyEcuFolders();
        });
    versionFoldersTool_ = addTool("folder-versions.png", "Use ECU Version Folders",
                                  "Use ECU Version Folders", true, [this](bool on) {
                                      setUseVersionFolders(on);
                                      applyEcuFolders();
                                  });
    // Version folders lie inside ECU folders, so this tool stays disabled until
    // setUseEcuFolders(true) enables it.
    versionFoldersTool_->setEnabled(false);
    AddSeparator();

    const int dpi = gw::dpiPercent(this);
    // The factor is a percentage, so at 150 percent the 80 of a selector becomes 120 pixels.
    const wxSize selector(dpi * kSelectorWidth / 100, gw::guiFontLineHeight() + 8);
    const auto addLabel = [this](const String& text) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        AddLabel(wxID_ANY, text, std::max(0, dc.GetTextExtent(text).x - 2));
    };
    addLabel(tr("Name"));
    nameSelector_ = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, selector, 0,
                                   nullptr, wxCB_READONLY, wxDefaultValidator, "nameSelector");
    AddControl(nameSelector_);
    AddSpacer(2);
    addLabel(tr("Version"));
    versionSelector_ =
        new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, selector, 0, nullptr,
                       wxCB_READONLY, wxDefaultValidator, "versionSelector");
    AddControl(versionSelector_);
    AddSeparator();
    addTool("star-filled.png", "Add Favourite", "Add Favourite", false,
            [this](bool) { addFavourite(); });
    addTool("star-border.png", "Remove Favourite", "Remove Favourite", false,
            [this](bool) { removeFavourite(); });
    favouriteSelector_ =
        new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition,
                       wxSize(dpi * kFavouriteSelectorWidth / 100, selector.y), 0, nullptr,
                       wxCB_READONLY, wxDefaultValidator, "favouriteSelector");
    favouriteSelector_->SetHint(tr("Select Favourite Folder"));
    AddControl(favouriteSelector_);
    // The favourites may have been loaded before the selector was there, when refilling it had no
    // effect.
    refillFavouriteSelector();

    // The versions are refilled first, because the pattern is built from both selectors and a
    // version of the previous name must not enter it.
    nameSelector_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        fillEcuVersions();
        applyNameFilter();
    });
    versionSelector_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { applyNameFilter(); });
    favouriteSelector_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const int row = favouriteSelector_->GetSelection();
        // The selector's row is used directly as the favourite's row, and the check covers an
        // empty selection. The target goes over as a shell item, so a favourite without a
        // file-system path works too.
        if (panel_ && favourites_.isValidRow(row))
            panel_->setFolder(favourites_.at(row).target);
    });
    relayout();
}

// Realised again, first with the labels below the icons to learn the width
// that takes; then the labels stay only when that fits. The bar may still be
// narrower than its tools (the rest go to the overflow button), so that a
// narrow page does not cut it off.
void FileBrowserToolBar::relayout()
{
    // The width with labels can be measured only while they are switched on, and only after
    // Realize() has laid the tools out in that mode.
    if (!showsText_)
        setToolText(true);
    Realize();
    InvalidateBestSize();
    widthWithText_ = GetBestSize().x;
    SetMinSize(wxSize(gw::dpiPercent(this) * 100 / 100, -1));
    // Before the first real layout the bar can be far too narrow to judge by. Below twice the dpi
    // percentage, 200 pixels at 100 percent and 300 at 150, the parent's width is taken instead.
    int available = GetClientSize().x;
    if (GetParent() && available < 2 * gw::dpiPercent(this))
        available = GetParent()->GetClientSize().x;
    fitToolText(available);
}

// Sets either text below the icons or the horizontal style without text, and not both. It changes
// only the flags and showsText_; the caller has to call Realize() before the change shows in the
// layout.
void FileBrowserToolBar::setToolText(bool on)
{
    long style = GetWindowStyleFlag();
    if (on)
        style = (style | wxAUI_TB_TEXT) & ~long(wxAUI_TB_HORZ_LAYOUT);
    else
        style = (style & ~long(wxAUI_TB_TEXT)) | wxAUI_TB_HORZ_LAYOUT;
    SetWindowStyleFlag(style);
    showsText_ = on;
}

void FileBrowserToolBar::fitToolText(int available)
{
    // Laying out the parent can resize the bar and lead back here, so a call made while one is
    // running returns at once.
    if (fitting_)
        return;
    fitting_ = true;
    const bool text = showsTextFor(available, widthWithText_);
    if (text != showsText_) {
        setToolText(text);
        Realize();
    }
    // The height follows the mode: text below the icons takes more.
    SetMinSize(wxSize(gw::dpiPercent(this) * 100 / 100, GetBestSize().y));
    // The parent has to lay out again, since the bar's minimum height may just have changed and
    // its neighbours must move with it.
    if (GetParent())
        GetParent()->Layout();
    fitting_ = false;
}

// The label to look for is the translated one, because addTool() stores it that way. The first
// match is returned, or null when there is none.
gw::Action* FileBrowserToolBar::action(const String& label) const
{
    for (const auto& action : actions_)
        if (action->label() == label)
            return action.get();
    return nullptr;
}

std::vector<String> FileBrowserToolBar::toolLabels() const
{
    std::vector<String> labels;
    for (const auto& action : actions_)
        labels.push_back(action->label());
    return labels;
}

// A selector grows to fit its entries and does not shrink when they get shorter, up to the widest
// width. At 100 percent, a box 80 wide with a best width of 150 becomes 120, and with a best width
// of 60 it stays at 80. The height has no upper limit.
wxSize FileBrowserToolBar::selectorSize(const wxSize& before, const wxSize& best, int dpiPercent)
{
    const int widest = dpiPercent * kWidestSelector / 100;
    return wxSize(std::min(widest, std::max(before.x, best.x)), std::max(before.y, best.y));
}

void FileBrowserToolBar::sizeSelector(wxComboBox* box)
{
    if (!box)
        return;
    box->InvalidateBestSize();
    const wxSize size = selectorSize(box->GetSize(), box->GetBestSize(), gw::dpiPercent(this));
    box->SetMinSize(size);
    box->SetSize(size);
    // The bar lays its items out by the item's own minimum size, so resizing the control alone
    // would not change the room it gets.
    if (wxAuiToolBarItem* item = FindTool(box->GetId()))
        item->SetMinSize(size);
    relayout();
}

void FileBrowserToolBar::fillEcuNames()
{
    fillEcuNameCombo(nameSelector_);
    sizeSelector(nameSelector_);
}

void FileBrowserToolBar::fillEcuNames(const std::vector<vellora::InstalledEcu>& installed)
{
    // The list is kept so that a later choice of a name finds its versions in the same list; see
    // fillEcuVersions().
    installed_ = installed;
    fillEcuNameCombo(nameSelector_, installed);
    sizeSelector(nameSelector_);
}

void FileBrowserToolBar::fillEcuVersions()
{
    // Once a list has been handed over it is used even if it is empty; without one the combo is
    // filled by the helper that takes no list.
    if (installed_) {
        fillEcuVersions(*installed_);
        return;
    }
    fillEcuVersionCombo(versionSelector_, selectorText(nameSelector_));
    sizeSelector(versionSelector_);
}

void FileBrowserToolBar::fillEcuVersions(const std::vector<vellora::InstalledEcu>& installed)
{
    fillEcuVersionCombo(versionSelector_, selectorText(nameSelector_), installed);
    sizeSelector(versionSelector_);
}

// Nothing selected, or no selector yet, reads as the "all" entry, so that the filter stays wide
// instead of matching an empty name.
String FileBrowserToolBar::selectorText(const wxComboBox* box) const
{
    if (!box || box->GetSelection() == wxNOT_FOUND)
        return allText();
    return String(box->GetStringSelection());
}

String FileBrowserToolBar::namePattern() const
{
    return ecuFilePatternsFromText(fileNamePart(selectorText(nameSelector_)),
                                   fileNamePart(selectorText(versionSelector_)), fileTypes_, false);
}

String FileBrowserToolBar::nameSuffix() const
{
    // A suffix can follow just one file type, so the first of a list separated by semicolons is
    // taken: "a;b" gives "a", and a text without a semicolon is used whole.
    String first = fileTypes_;
    const int semicolon = first.Find(';');
    if (semicolon != wxNOT_FOUND)
        first = first.Left(static_cast<std::size_t>(semicolon));
    return ecuFileExtensionFromText(fileNamePart(selectorText(nameSelector_)),
                                    fileNamePart(selectorText(versionSelector_)), first, false);
}

void FileBrowserToolBar::applyNameFilter()
{
    if (!panel_)
        return;
    // The filter is set before any move, so the new folder's files are listed with the new
    // pattern.
    panel_->setFilter(namePattern());
    applyEcuFolders();
}

void FileBrowserToolBar::setEcuName(const String& name)
{
    if (!nameSelector_)
        return;
    // An empty name means the first row. A name that is not listed, compared with its letter case,
    // leaves the selection as it was. The count check covers row 0 of an empty selector.
    const int row = name.empty() ? 0 : nameSelector_->FindString(name, true);
    if (row != wxNOT_FOUND && row < static_cast<int>(nameSelector_->GetCount()))
        nameSelector_->SetSelection(row);
    // The versions are those of the name now chosen.
    fillEcuVersions();
    // The old version need not exist for the new name, so the choice returns to the first row.
    // Selecting by code sends no wxEVT_COMBOBOX, which is why the filter is applied explicitly
    // below.
    if (versionSelector_->GetCount() > 0)
        versionSelector_->SetSelection(0);
    applyNameFilter();
}

void FileBrowserToolBar::setEcuVersion(const String& version)
{
    if (!versionSelector_)
        return;
    const int row = version.empty() ? 0 : versionSelector_->FindString(version, true);
    if (row != wxNOT_FOUND && row < static_cast<int>(versionSelector_->GetCount()))
        versionSelector_->SetSelection(row);
    applyNameFilter();
}

// Reduces both selectors to the one given ECU, leaving nothing else to pick, and applies its
// filter. Filling the selectors again replaces these entries.
void FileBrowserToolBar::lockEcu(const vellora::EcuIdentity& identity)
{
    if (!nameSelector_ || !versionSelector_)
        return;
    nameSelector_->Clear();
    nameSelector_->Append(String::fromUtf8(identity.name()));
    nameSelector_->SetSelection(0);
    versionSelector_->Clear();
    versionSelector_->Append(String::fromUtf8(identity.version()));
    versionSelector_->SetSelection(0);
    applyNameFilter();
}

// May be called without tools or a panel; whichever exists is brought into line. The panel's
// options are read, changed in one field and written back, so that its other settings survive.
void FileBrowserToolBar::setShowFolderTree(bool on)
{
    showFolderTree_ = on;
    if (showTreeTool_)
        showTreeTool_->setChecked(on);
    if (panel_) {
        FileBrowserPanel::Options options = panel_->options();
        options.showFolderTree = on;
        panel_->setOptions(options);
    }
    relayout();
}

void FileBrowserToolBar::setShowPlaces(bool on)
{
    showPlaces_ = on;
    if (showPlacesTool_)
        showPlacesTool_->setChecked(on);
    if (panel_) {
        FileBrowserPanel::Options options = panel_->options();
        options.showPlaces = on;
        panel_->setOptions(options);
    }
    relayout();
}

void FileBrowserToolBar::setUseEcuFolders(bool on)
{
    useEcuFolders_ = on;
    if (ecuFoldersTool_)
        ecuFoldersTool_->setChecked(on);
    // Switching ECU folders off disables the version tool but leaves its setting alone, so the
    // earlier choice is there again when they are switched back on.
    if (versionFoldersTool_)
        versionFoldersTool_->setEnabled(on);
    if (panel_) {
        FileBrowserPanel::Options options = panel_->options();
        options.useEcuFolders = on;
        panel_->setOptions(options);
    }
    relayout();
}

void FileBrowserToolBar::setUseVersionFolders(bool on)
{
    useVersionFolders_ = on;
    if (versionFoldersTool_)
        versionFoldersTool_->setChecked(on);
    if (panel_) {
        FileBrowserPanel::Options options = panel_->options();
        options.useVersionFolders = on;
        panel_->setOptions(options);
    }
    relayout();
}

// Sends the panel to the folder of the chosen ECU. With the root "/data" and folder names "A" and
// "1" that is "/data/A/1", or "/data/A" without version folders. With "all" as the name it is
// "/data", and the version is not looked at.
void FileBrowserToolBar::applyEcuFolders()
{
    if (!useEcuFolders_ || !panel_)
        return;
    String root = rootFolder_;
    if (root.empty()) {
        const String current = panel_->currentFolder();
        String question =
            String(korr::translate(String("A base %0 folder has not been configured.")));
        question.Replace("%0", folderWord_);
        question += "\n" + tr("Set it to the current folder?") + "\n\"" +
                    korr::displayPathText(current) + "\"";
        // Declining switches ECU folders off; otherwise the same question would return with each
        // change of a selector.
        if (gw::AppMessageBox(question, wxYES_NO | wxICON_QUESTION, this) != wxID_YES) {
            setUseEcuFolders(false);
            return;
        }
        rootFolderChanged.emit(current);
        root = current;
    }
    fs::path folder = korr::native_path::toPath(root);
    const String all = allText();
    const String name = selectorText(nameSelector_).trimmed();
    if (name != all) {
        const String nameFolder = ecuFolderName(name, true);
        // An empty folder name is skipped, because joining an empty path would only add a trailing
        // separator.
        if (!nameFolder.empty())
            folder /= korr::native_path::toPath(nameFolder);
        const String version = selectorText(versionSelector_).trimmed();
        if (useVersionFolders_ && version != all) {
            const String versionFolder = ecuFolderName(version, true);
            if (!versionFolder.empty())
                folder /= korr::native_path::toPath(versionFolder);
        }
    }
    // A folder that does not exist yet is offered for creation. If the user declines, the panel
    // shows the nearest parent that exists.
    panel_->navigate(korr::native_path::fromPath(folder), true, true);
}

void FileBrowserToolBar::refresh()
{
    if (panel_)
        panel_->refresh();
}

void FileBrowserToolBar::goToRootFolder()
{
    if (!panel_)
        return;
    // The signal comes first and rootFolder_ is read afterwards, so a handler that sets a new root
    // has its effect on this same click.
    panel_->goToRootRequested.emit();
    if (!rootFolder_.empty())
        panel_->navigate(rootFolder_, true, true);
}

void FileBrowserToolBar::setAsRootFolder()
{
    if (!panel_)
        return;
    const String folder = panel_->currentFolder();
    // A shell folder without a file-system path gives an empty text here and cannot become the
    // root.
    if (folder.empty())
        return;
    panel_->setRootRequested.emit(folder);
    // The member is set between the two signals: handlers of the panel's request still find the
    // old root here, those of rootFolderChanged the new one.
    rootFolder_ = folder;
    rootFolderChanged.emit(folder);
}

void FileBrowserToolBar::addFavourite()
{
    if (!panel_ || !favouriteSelector_)
        return;
    const korr::ShellPath current = panel_->currentItemPath();
    const String path = current.fileSystemPath();
    // The proposal is the last part of the path, "logs" for "/data/logs". For the file system's
    // root that part is empty, so the user has to type a name; an empty answer adds nothing.
    const String proposed =
        path.empty() ? current.displayName()
                     : korr::native_path::fromPath(korr::native_path::toPath(path).filename());
    String caption(tr("%0 - Add Favourite"));
    caption.Replace("%0", gw::appName());
    wxTextEntryDialog prompt(this, tr("Please enter a display name for the favourite"), caption,
                             korr::displayPathText(proposed), wxOK | wxCANCEL | wxCENTRE);
    prompt.CentreOnParent();
    if (gw::runModalLoop(prompt, [&] { return prompt.ShowModal(); }) != wxID_OK)
        return;
    const String name = String(prompt.GetValue()).trimmed();
    if (name.empty() || !favourites_.add(current, name))
        return;
    // favouritePlaces_ runs parallel to the favourites, row for row. A null from a place the pane
    // refused is stored as well, since leaving it out would shift the rows after it. Before
    // addFavouritePlaces() has run there is nothing to mirror.
    if (placesShown_) {
        const ShellLink& link = favourites_.at(favourites_.count() - 1);
        favouritePlaces_.push_back(
            panel_->addPlace(link.text(), link.target, gw::loadIcon("star.png")));
    }
    refillFavouriteSelector();
    // Refilling clears the selection, so the new favourite, which is the last row, is selected
    // afterwards.
    favouriteSelector_->SetSelection(favourites_.count() - 1);
    favouritesChanged.emit();
}

void FileBrowserToolBar::removeFavourite()
{
    if (!panel_ || !favouriteSelector_)
        return;
    const int row = favouriteSelector_->GetSelection();
    if (!favourites_.isValidRow(row) || !favourites_.removeLink(row))
        return;
    // The same row is taken out of both lists to keep them parallel. The place goes from the panel
    // before its entry is erased, while the reference to it is still at hand.
    if (placesShown_ && row < static_cast<int>(favouritePlaces_.size())) {
        panel_->removePlace(favouritePlaces_[static_cast<std::size_t>(row)]);
        favouritePlaces_.erase(favouritePlaces_.begin() + row);
    }
    refillFavouriteSelector();
    // Leaving nothing selected means that a second click does not remove the favourite that moved
    // up into this row.
    favouriteSelector_->SetSelection(wxNOT_FOUND);
    favouritesChanged.emit();
}

// Rows must stand in the order of favourites_, because the other methods use the selector's row as
// an index into it; a sorted selector would pick the wrong entries. The selection is lost here and
// is set again by those callers that need one.
void FileBrowserToolBar::refillFavouriteSelector()
{
    if (!favouriteSelector_)
        return;
    favouriteSelector_->Clear();
    for (const ShellLink& link : favourites_.items())
        favouriteSelector_->Append(link.text());
}

void FileBrowserToolBar::onPanelFolderChanged(const korr::ShellPath& path)
{
    if (!favouriteSelector_)
        return;
    // The focus is remembered because changing the selector may move it, which would interrupt
    // someone walking through the tree with the keyboard.
    wxWindow* focus = wxWindow::FindFocus();
    const int selected = favouriteSelector_->GetSelection();
    // Two favourites may share a target. If rows 1 and 3 do and the user picks row 1, this check
    // keeps it; lastRowOf() would make the selector jump to row 3.
    if (favourites_.isValidRow(selected) && favourites_.at(selected).target.equals(path))
        return;
    const int row = favourites_.lastRowOf(path);
    // A folder that is no favourite clears the selector, so it does not go on naming a folder that
    // is no longer shown.
    favouriteSelector_->SetSelection(row >= 0 ? row : wxNOT_FOUND);
    if (focus && focus != wxWindow::FindFocus())
        focus->SetFocus();
}

void FileBrowserToolBar::addFavouritePlaces()
{
    if (!panel_)
        return;
    // The places of an earlier call are taken away first, so calling this again after the
    // favourites have changed leaves no duplicates.
    for (const korr::RCPtr<FilePlaceItem>& place : favouritePlaces_)
        panel_->removePlace(place);
    favouritePlaces_.clear();
    for (const ShellLink& link : favourites_.items())
        favouritePlaces_.push_back(
            panel_->addPlace(link.text(), link.target, gw::loadIcon("star.png")));
    // From here on addFavourite() and removeFavourite() keep the places pane up to date
    // themselves.
    placesShown_ = true;
}

} // namespace txcore
