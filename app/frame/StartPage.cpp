/*
 * Builds the start page's window and runs its links. The panel's constructor creates the controls,
 * connects their clicks to the main frame's commands, preferences or mediator, and lays them out;
 * the frame then fits itself to the panel and locks that size. The recent links carry their own
 * paths: fillRecentFiles stores them at construction and on each change of the list, and
 * openRecent reads them back on a click. One guarded pointer tracks the page for the free
 * functions.
 */
#include "app/frame/StartPage.h"

#include "app/frame/AboutBox.h"
#include "app/frame/AppActions.h"
#include "app/frame/AppMainFrame.h"
#include "app/mediator/EcuMediator.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/base/GuardedObject.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/settings/Settings.h"
#include "core/runtime/system/ModuleVersionInfo.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Hyperlink.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"

#include <wx/bitmap.h>
#include <wx/checkbox.h>
#include <wx/image.h>
#include <wx/sizer.h>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

// No code here clears the pointer when the window goes; startPageFrame relies on the guard for its
// null.
korr::GuardedPtr<StartPageFrame>& startPage()
{
    static korr::GuardedPtr<StartPageFrame> page;
    return page;
}

// A stored but empty address counts as not set and gives the default.
String makerWebsite()
{
    if (korr::ISettings* user = korr::installedUserSettings()) {
        const String stored = user->value(String(kMakerWebsiteKey)).toString();
        if (!stored.empty())
            return stored;
    }
    return String(kDefaultMakerWebsite);
}

// Runs one of the frame's commands, as its menu item would.
void runCommand(AppMainFrame* frame, CommandId id)
{
    // A missing or disabled action ends the click silently, so a link cannot run a command that
    // its menu item would refuse.
    gw::Action* action = frame && frame->actions() ? frame->actions()->find(id) : nullptr;
    if (!action || !action->isEnabled())
        return;
    gw::ActionEventArgs args;
    args.action = action;
    action->trigger(args);
}

} // namespace

StartPageFrame* startPageFrame()
{
    return startPage().get();
}

void setStartPageFrame(StartPageFrame* page)
{
    // Only replaces the pointer; a page stored earlier is not closed by this.
    startPage() = page;
}

void closeStartPage()
{
    if (StartPageFrame* page = startPageFrame())
        page->Close(false);
}

StartPagePanel::StartPagePanel(wxWindow* parent, AppMainFrame* frame)
    : gw::Panel(parent, wxT("StartPagePanel"), wxTAB_TRAVERSAL), frame_(frame)
{
    // Set before anything else because linkFont below starts as a copy of the panel's font.
    wxFont base = GetFont();
    base.SetPointSize(9);
    SetFont(base);
    // Display scale in percent, applied in whole-number arithmetic: at 150 a 16-pixel icon becomes
    // 24 and the 5-pixel grid gap becomes 7.
    const int p = gw::dpiPercent(this);

    const korr::ModuleVersionInfo program;
    heading_ = productHeading(program.fileVersion());
    headingLabel_ = new gw::Label(this, heading_);
    headingLabel_->SetFont(productHeadingFont());

    // Each icon takes a 16-pixel square at the window's scale, so that the
    // links stand in one column; a larger picture is scaled down to it and
    // a missing one leaves its square empty.
    const int side = p * 16 / 100;
    const auto icon = [this, side, p](const char* name) -> wxWindow* {
        const gw::Icon found = gw::loadIcon(name);
        wxWindow* cell = nullptr;
        if (!found.isEmpty()) {
            wxImage image = found.bitmap(p).ConvertToImage();
            // Any other size is rescaled, so a picture smaller than the square is enlarged.
            if (image.IsOk() && (image.GetWidth() != side || image.GetHeight() != side))
                image.Rescale(side, side, wxIMAGE_QUALITY_HIGH);
            if (image.IsOk())
                cell = new gw::ImageWidget(this, wxBitmapBundle::FromBitmap(wxBitmap(image)));
        }
        // Reached for a missing icon and for a failed conversion alike, so callers always get a
        // window to put in the row.
        if (!cell)
            cell = new wxWindow(this, wxID_ANY);
        cell->SetMinSize(wxSize(side, side));
        cell->SetMaxSize(wxSize(side, side));
        return cell;
    };
    wxFont linkFont = GetFont();
    linkFont.SetPointSize(10);
    linkFont.SetStyle(wxFONTSTYLE_NORMAL);
    linkFont.SetWeight(wxFONTWEIGHT_BOLD);
    const auto link = [&](const String& label, const String& target) {
        auto* made = new gw::Hyperlink(this, label, target);
        made->SetFont(linkFont);
        return made;
    };
    // wx takes the keyboard's tab order from the order of creation, so moving these blocks changes
    // how Tab walks the page.
    wxWindow* helpIcon = icon("info.png");
    helpLink_ = link(korr::translate(String("Show Help")), String());
    wxWindow* settingsIcon = icon("settings.png");
    settingsLink_ = link(korr::translate(String("Show ECU Connection Settings")), String());
    wxWindow* connectIcon = icon("connect.png");
    connectLink_ = link(korr::translate(String("Connect to ECU")), String());
    wxWindow* webIcon = icon("web.png");
    // Nothing listens to its click: the link opens the website itself.
    webLink_ =
        link(String(korr::translate(String("Visit the %0 Website"))).arg(String(korr::vendorName)),
             makerWebsite());
    wxWindow* folderIcon = icon("folder-open.png");
    recentLabel_ = new gw::Label(this, korr::translate(String("Open Recent File:")));
    recentLabel_->SetFont(linkFont);
    auto* recentGrid = new wxFlexGridSizer(1, p * 5 / 100, p * 5 / 100);
    recentGrid->AddGrowableCol(0);
    for (int i = 0; i < kRecentLinks; ++i) {
        // The label is a placeholder; fillRecentFiles sets the real one or hides the link before
        // the constructor ends.
        recent_[std::size_t(i)] = link(String("file"), String());
        recentGrid->Add(recent_[std::size_t(i)], 0, wxEXPAND);
        // The index is captured by value, so each link keeps its own slot; the path is looked up
        // at the click.
        recent_[std::size_t(i)]->clicked.connect(this, [this, i] { openRecent(i); });
    }
    // Null without a frame: both boxes then start unticked and their handlers store nothing. The
    // handlers keep this pointer, so the settings must outlive the panel.
    korr::UserSettings* settings = frame_ ? &frame_->userSettings() : nullptr;
    showAtStartup_ = new gw::CheckBox(this, korr::translate(String("Show Quick Start At Startup")));
    openLast_ = new gw::CheckBox(this, korr::translate(String("Open Last Calibration At Startup")));
    showAtStartup_->SetValue(settings && settings->showStartPage());
    openLast_->SetValue(settings && settings->openLastFileAtStartup());

    helpLink_->clicked.connect(this, [this] { runCommand(frame_, cmd::help); });
    // Help and settings leave the page open, while connecting and opening a recent file close it.
    settingsLink_->clicked.connect(this, [this] {
        if (frame_)
            frame_->showPreferences(0);
    });
    connectLink_->clicked.connect(this, [this] {
        if (frame_ && frame_->mediator())
            frame_->mediator()->doConnect();
        // Runs even when there was no mediator to connect with.
        closeStartPage();
    });
    showAtStartup_->Bind(wxEVT_CHECKBOX, [this, settings](wxCommandEvent&) {
        if (!settings)
            return;
        settings->setShowStartPage(showAtStartup_->GetValue());
        settings->save();
    });
    openLast_->Bind(wxEVT_CHECKBOX, [this, settings](wxCommandEvent&) {
        if (!settings)
            return;
        settings->setOpenLastFileAtStartup(openLast_->GetValue());
        settings->save();
    });

    const int gap = p * 16 / 100;
    const int wide = p * 32 / 100;
    const int border = gw::defaultBorder();
    const auto row = [&](wxWindow* image, wxWindow* text) {
        auto* line = new wxBoxSizer(wxHORIZONTAL);
        line->Add(image, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border * 2);
        line->Add(text, 1, wxALIGN_CENTER_VERTICAL);
        return line;
    };
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(headingLabel_, 0, wxALIGN_CENTER_HORIZONTAL | wxTOP, gap);
    auto* first = new gw::LabelDivider(this);
    // Sets the least width of the column: at 100 percent, 400 plus the 32-pixel margins on both
    // sides makes the page at least 464 wide.
    first->SetMinSize(wxSize(p * 400 / 100, -1));
    column->Add(first, 0, wxEXPAND | wxTOP | wxBOTTOM, gap);
    column->Add(row(helpIcon, helpLink_), 0, wxEXPAND | wxBOTTOM, gap);
    column->Add(row(settingsIcon, settingsLink_), 0, wxEXPAND | wxBOTTOM, gap);
    column->Add(row(connectIcon, connectLink_), 0, wxEXPAND | wxBOTTOM, gap);
    // No gap below, as the divider that follows brings its own.
    column->Add(row(webIcon, webLink_), 0, wxEXPAND);
    column->Add(new gw::LabelDivider(this), 0, wxEXPAND | wxTOP | wxBOTTOM, gap);
    column->Add(row(folderIcon, recentLabel_), 0, wxEXPAND | wxBOTTOM, gap);
    column->Add(recentGrid, 0, wxEXPAND | wxLEFT, wide);
    column->Add(new gw::LabelDivider(this), 0, wxEXPAND | wxTOP | wxBOTTOM, gap);
    column->Add(showAtStartup_, 0, wxBOTTOM, border);
    column->Add(openLast_, 0, wxBOTTOM, gap);
    auto* outer = new wxBoxSizer(wxHORIZONTAL);
    outer->Add(column, 1, wxEXPAND | wxLEFT | wxRIGHT, wide);
    SetSizer(outer);

    // Asking the settings for the list reads it again (and tells its
    // followers), so the panel keeps the list it was given.
    recentList_ = settings ? &settings->recentFiles() : nullptr;
    // Filled before Fit, so the page is measured with the links that have a file now.
    fillRecentFiles();
    if (recentList_)
        recentList_->changed.connect(this, [this] { fillRecentFiles(); });
    Fit();
}

void StartPagePanel::fillRecentFiles()
{
    for (int i = 0; i < kRecentLinks; ++i) {
        gw::Hyperlink* link = recent_[std::size_t(i)];
        const String path = recentList_ ? recentList_->fileAt(i) : String();
        // Set for empty slots too, so that a hidden link keeps no old path for openRecent to find.
        link->SetURL(path);
        if (!path.empty()) {
            link->SetLabel(korr::fileName(path));
            link->SetToolTip(path);
            link->Show();
        } else {
            link->Hide();
        }
    }
    // Closes up the space of hidden links within the present size; the window itself is not fitted
    // again.
    Layout();
}

void StartPagePanel::openRecent(int index)
{
    // Held in a local, so a refill of the links while the file opens cannot change the path in
    // use.
    const String path = recent_[std::size_t(index)]->GetURL();
    if (path.empty())
        return;
    if (frame_ && frame_->mediator())
        frame_->mediator()->open(path, false);
    closeStartPage();
}

StartPageFrame::StartPageFrame(AppMainFrame* parent)
    : gw::Frame(parent,
                String(korr::translate(String("%1 Quick Start"))).arg(String(korr::appName)),
                wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT,
                wxT("StartPage"), wxDefaultSize)
{
    panel_ = new StartPagePanel(this, parent);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(panel_, 1, wxEXPAND);
    SetSizer(sizer);
    Fit();
    // Must be recorded before the size handler is bound, since keepFitted would otherwise force
    // the client area to an empty size.
    fitted_ = GetClientSize();
    // Equal minimum and maximum keep the user from resizing the window.
    SetMinSize(GetSize());
    SetMaxSize(GetSize());
    Centre();
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Lets the default handling, which lays out the sizer, still run.
        event.Skip();
        keepFitted();
    });
}

void StartPageFrame::keepFitted()
{
    // SetClientSize below can raise another size event before it returns; the flag stops that
    // event from starting the correction again.
    if (fitting_ || GetClientSize() == fitted_)
        return;
    fitting_ = true;
    // The old limits have to go first, or the maximum would block the growth. If a client height
    // of 500 shrank to 470, the outer height must rise 30 above the locked one; the limits are
    // then taken again from the new outer size.
    SetMinSize(wxDefaultSize);
    SetMaxSize(wxDefaultSize);
    SetClientSize(fitted_);
    SetMinSize(GetSize());
    SetMaxSize(GetSize());
    fitting_ = false;
}

} // namespace txcore
