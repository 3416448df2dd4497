/*
 * Builds a window of four settings pages beside an icon list and decides when edits become
 * permanent or are undone. The list item, its image and the page in the container share one index,
 * so a selection in the list switches the container directly. Edits on the property pages reach
 * the settings at once, and a snapshot held in memento_ is what Cancel goes back to; the Port page
 * is stored only by apply(). OK, Cancel and a port activation all end in a close request, which
 * onClose() answers by destroying the window. The registration at the end hands the main frame two
 * callbacks to make the window and switch its page.
 */
#include "app/preferences/PreferencesDialog.h"

#include "app/frame/AppMainFrame.h"
#include "app/help/HelpIdRegistry.h"
#include "app/mediator/EcuMediator.h"
#include "app/ports/windows/PortSettingsPanel.h"
#include "app/settings/AppSettings.h"
#include "app/settings/UserSettings.h"
#include "app/settings/windows/ColourPropertyPanel.h"
#include "app/settings/windows/SimplePropertyPanel.h"
#include "core/models/model/ModelEditorHost.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/windows/PageContainer.h"
#include "gui/windows/PropertyGrid.h"

#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include <algorithm>

namespace txcore {

using korr::String;
namespace gw = korr::gui::wx;

namespace {

// The images of the pages, in page order.
constexpr const char* kPageImages[PreferencesDialog::kPageCount] = {
    "icon_port_png", "icon_general_png", "icon_bigfolder_png", "icon_colours_png"};
// Pixels, not scaled for the display. The image list is created with this size and pageImage()
// returns bitmaps of exactly this size, so both must keep using the one constant.
constexpr int kImageSize = 48;

wxBitmap pageImage(const char* name)
{
    // An image that loaded at another size, say 32 by 32, is rescaled below to 48 by 48 without
    // regard to its proportions; only one that failed to load stays blank.
    wxBitmap image = gw::loadBitmap(name);
    if (image.IsOk() && image.GetWidth() == kImageSize && image.GetHeight() == kImageSize)
        return image;
    // The list keeps its item: an image missing from the program (or of
    // another size, which the image list refuses) shows as an empty square.
    wxImage blank(kImageSize, kImageSize);
    blank.InitAlpha();
    // InitAlpha gives a fully opaque image, so the 48 * 48 = 2304 alpha bytes are cleared to make
    // the blank transparent instead of a black square.
    std::fill_n(blank.GetAlpha(), kImageSize * kImageSize, static_cast<unsigned char>(0));
    if (image.IsOk())
        blank = image.ConvertToImage().Rescale(kImageSize, kImageSize, wxIMAGE_QUALITY_HIGH);
    return wxBitmap(blank);
}

} // namespace

// Whether the ECU the main frame works with is connected, for the Port
// page's additional settings.
class PreferencesDialog::EcuState : public IEcuConnectionState
{
public:
    explicit EcuState(AppMainFrame& frame) : frame_(&frame) {}
    bool isEcuConnected() const override
    {
        // The weak reference turns null when the frame is destroyed, and the answer is then "not
        // connected".
        const AppMainFrame* frame = frame_.get();
        return frame && frame->commandState().commsOpen();
    }

private:
    wxWeakRef<AppMainFrame> frame_;
};

PreferencesDialog::PreferencesDialog(wxWindow* parent, const String& title, int page)
    : Dialog(parent, title, wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, wxID_ANY,
             "PreferencesDialog"),
      frame_(dynamic_cast<AppMainFrame*>(parent))
{
    // Neither Escape nor Cancel ends the dialog through the GUI library:
    // Escape hides it (the base's rejection), Cancel restores first.
    SetEscapeId(wxID_NONE);
    korr::UserSettings& user = korr::UserSettings::instance();
    const korr::HelpIdRegistry& help = korr::helpIdRegistry;

    pageSelect_ =
        new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                       wxLC_ICON | wxLC_SINGLE_SEL | wxBORDER_NONE, wxDefaultValidator, "listCtrl");
    pages_ = new gw::PageContainer(this);
    takeMemento();
    // The window and window-text entries of the themed system colours.
    pageSelect_->SetBackgroundColour(gw::systemColour(5));
    pageSelect_->SetForegroundColour(gw::systemColour(8));

    pageGeneral_ = new korr::SimplePropertyPanel(pages_, wxBORDER_SIMPLE);
    pageFolderProperties_ = new korr::SimplePropertyPanel(pages_, wxBORDER_SIMPLE);
    auto* colours = new korr::ColourPropertyPanel(pages_);
    pageColour_ = colours;
    colourProperties_ = colours->properties();
    pagePortSettings_ = new PortSettingsPanel(
        pages_, &user, frame_ ? frame_->portPanelOptions() : PortPanelOptions{});
    pagePortSettings_->portActivated.connect(this, [this] { onPortActivated(); });
    // With a parent that is not the main frame, frame_ is null: the Port page gets default options
    // and no ECU state.
    if (frame_) {
        ecuState_ = std::make_unique<EcuState>(*frame_);
        pagePortSettings_->setEcu(ecuState_.get());
    }

    // Images are added in page order, so image n belongs to page n, which addPage() relies on.
    imageList_ = std::make_unique<wxImageList>(kImageSize, kImageSize, true, kPageCount);
    for (const char* name : kPageImages)
        imageList_->Add(pageImage(name));
    // SetImageList leaves ownership with the caller, so imageList_ must live as long as the
    // control uses it; the destructor detaches it first.
    pageSelect_->SetImageList(imageList_.get(), wxIMAGE_LIST_NORMAL);

    okButton_ = new gw::Button(this, korr::translate(String("&Ok")), 0, wxID_OK);
    cancelButton_ = new gw::Button(this, korr::translate(String("&Cancel")), 0, wxID_CANCEL);
    applyButton_ = new gw::Button(this, korr::translate(String("&Apply")), 0, wxID_APPLY);
    korr::AssignHelpId(*help.PreferencesDialog.pageSelect, pageSelect_);
    korr::AssignHelpId(*help.PreferencesDialog.pages, pages_);
    korr::AssignHelpId(*help.PreferencesDialog.pageGeneral, pageGeneral_);
    korr::AssignHelpId(*help.PreferencesDialog.pageFolderProperties, pageFolderProperties_);
    korr::AssignHelpId(*help.PreferencesDialog.pageColour, pageColour_);
    korr::AssignHelpId(*help.PreferencesDialog.pagePortSettings, pagePortSettings_);
    korr::AssignHelpId(*help.PreferencesDialog.okButton, okButton_);
    korr::AssignHelpId(*help.PreferencesDialog.cancelButton, cancelButton_);
    korr::AssignHelpId(*help.PreferencesDialog.applyButton, applyButton_);

    addPage(kPortPage, String("Port"), pagePortSettings_);
    addPage(kGeneralPage, String("General"), pageGeneral_);
    addPage(kFoldersPage, String("Folders"), pageFolderProperties_);
    addPage(kColoursPage, String("Colours"), pageColour_);

    // One column of icons: as wide as the list spaces them. GTK's list
    // spaces them narrower than its widest label and would scroll that
    // label sideways: the labels, with the margins the list draws around a
    // label, count too.
    int width = pageSelect_->GetItemSpacing().GetWidth();
    // For example, at 100% scale a spacing of 75 and a widest label of 70 give max(75, 70 + 12) =
    // 82, and a minimum width of 83 below; with a widest label of 50 the spacing of 75 stays.
    for (int i = 0; i < pageSelect_->GetItemCount(); ++i)
        width = std::max(width, pageSelect_->GetTextExtent(pageSelect_->GetItemText(i)).GetWidth() +
                                    FromDIP(12));
    pageSelect_->SetMinSize(wxSize(width + 1, -1));

    user.defineGeneralProperties(pageGeneral_->model());
    user.defineFolderProperties(pageFolderProperties_->model());
    user.defineColourProperties(colourProperties_->model());
    pageGeneral_->refresh();
    pageFolderProperties_->refresh();
    colourProperties_->refresh();

    // A new dialog asked to keep its page shows the first one: its item is
    // the selected one too.
    selectPage(page >= 0 && page < kPageCount ? page : currentPage());

    const int gap = FromDIP(5);
    auto* rows = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(pageSelect_, 0, wxEXPAND);
    top->Add(pages_, 1, wxEXPAND | wxLEFT, gap);
    rows->Add(top, 1, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(okButton_, 0);
    buttons->Add(cancelButton_, 0, wxLEFT, gap);
    buttons->Add(applyButton_, 0, wxLEFT, gap);
    rows->Add(buttons, 0, wxEXPAND | wxTOP, gap);
    auto* border = new wxBoxSizer(wxVERTICAL);
    border->Add(rows, 1, wxEXPAND | wxALL, gap);
    SetSizer(border);
    SetSize(gw::scaleByDpi(this, kWidth, kHeight));

    // Bound after the first selectPage(), which therefore has to switch the container itself
    // rather than count on this event.
    pageSelect_->Bind(wxEVT_LIST_ITEM_SELECTED, &PreferencesDialog::onPageSelected, this);
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, &PreferencesDialog::onSettingsChanged, this);
    pagePortSettings_->changed.connect(this, [this] { onPortChanged(); });
    applyButton_->Disable();
    applyButton_->clicked.connect(this, [this] { apply(); });
    // Bound after the base's button handler, so heard before it.
    Bind(wxEVT_BUTTON, &PreferencesDialog::onCancel, this, wxID_CANCEL);

    // Comes after SetSize, so that a kept geometry replaces the default size.
    getSettingsProperties().load(user);
}

PreferencesDialog::~PreferencesDialog()
{
    // Done in the destructor body because the geometry is read from the window itself, which still
    // exists here.
    getSettingsProperties().save(korr::UserSettings::instance());
    memento_.reset();
    // The child controls are destroyed later, by the base class, so the list is still alive and
    // must let go of the images before they are freed.
    if (pageSelect_)
        pageSelect_->SetImageList(nullptr, wxIMAGE_LIST_NORMAL);
    imageList_.reset();
}

// The index places the list item and picks its image, while the container simply appends. Calls
// must therefore come in the order 0, 1, 2, 3, or an item would open the wrong page.
void PreferencesDialog::addPage(int index, const String& label, wxWindow* page)
{
    const long item = pageSelect_->InsertItem(index, korr::translate(label), index);
    pageSelect_->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(page));
    pages_->addPage(page);
}

void PreferencesDialog::selectPage(int index)
{
    if (index == kKeepPage || index < 0 || index >= pages_->pageCount())
        return;
    pageSelect_->SetItemState(index, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                              wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    // Set explicitly because selecting an item that is already selected raises no event; when one
    // is raised, onPageSelected() only sets the same index again.
    pages_->setCurrentIndex(index);
}

void PreferencesDialog::selectPageWindow(wxWindow* window)
{
    const int index = window ? pages_->indexOf(window) : -1;
    if (index >= 0)
        selectPage(index);
}

// Asks the container, not the list's selection, so the answer is the page actually shown.
int PreferencesDialog::currentPage() const
{
    return pages_->indexOf(pages_->currentPage());
}

// The order matters. The Port page is stored first, since its edits are not in the settings yet,
// and open editors are accepted before saveAll() so that a half-typed value is saved too. The new
// memento comes after both, so a later Cancel returns to the applied state. The button is disabled
// last because a settings change handled on the way enables it.
void PreferencesDialog::apply()
{
    pagePortSettings_->save(korr::UserSettings::instance());
    korr::UserSettings::notifySettingsChanged();
    closeEditors(true);
    korr::AppSettings::instance().saveAll();
    takeMemento();
    applyButton_->Disable();
}

// Both functions capture this, so the list must not outlive the dialog; the constructor and
// destructor use it at once and drop it.
korr::SettingsPropertyList PreferencesDialog::getSettingsProperties()
{
    korr::SettingsPropertyList list;
    list.add(
        String(kGeometryKey), [this] { return korr::Variant(gw::geometryText(this)); },
        [this](const korr::Variant& value) { gw::applyGeometry(this, value.toString()); });
    return list;
}

bool PreferencesDialog::Show(bool show)
{
    // Only a change from hidden to shown takes a snapshot. Taking one while the dialog is already
    // visible would make the edits since the last one permanent, and Cancel could no longer undo
    // them.
    if (show && !IsShown())
        takeMemento();
    return Dialog::Show(show);
}

void PreferencesDialog::accept()
{
    apply();
    Close(false);
}

void PreferencesDialog::onClose(wxCloseEvent&)
{
    // Destruction of a top-level window is deferred by the library, so callers of Close() can
    // still return through this object's code. The request is not vetoed.
    Destroy();
}

void PreferencesDialog::onPageSelected(wxListEvent&)
{
    // Answers -1 when nothing is selected; the container then keeps its page.
    const long selected = pageSelect_->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (selected >= 0)
        pages_->setCurrentIndex(static_cast<int>(selected));
}

void PreferencesDialog::onSettingsChanged(gw::SettingsChangedEvent& event)
{
    // Lets other handlers of the event run as well.
    event.Skip();
    // The change may come from outside the dialog, so the three property lists are redrawn to show
    // current values.
    for (korr::SimplePropertyPanel* panel :
         {pageGeneral_, pageFolderProperties_, colourProperties_})
        panel->grid()->Refresh();
    applyButton_->Enable();
}

void PreferencesDialog::onPortChanged()
{
    applyButton_->Enable();
}

void PreferencesDialog::onPortActivated()
{
    // The frame outlives the dialog's destruction, which the close only
    // schedules; it is asked after it.
    wxWeakRef<AppMainFrame> frame(frame_);
    // Stores the chosen port before the connection is made. Only the local weak reference is used
    // afterwards, no member; it is null without a main frame, and then nothing connects.
    accept();
    if (frame)
        if (EcuMediator* mediator = frame->mediator())
            mediator->doConnect();
}

void PreferencesDialog::onCancel(wxCommandEvent&)
{
    // memento_ is never null here: the constructor takes one and later calls only replace it. The
    // event is not skipped, so the base's button handler does not see this Cancel.
    korr::AppSettings::instance().restore(*memento_);
    // Cancelling the editors drops text still being typed, which would otherwise write a new value
    // over the restored settings.
    closeEditors(false);
    Close(false);
}

// Covers the three property lists only; the Port page has no part in it.
void PreferencesDialog::closeEditors(bool keepValues)
{
    const korr::CloseEditorAction action =
        keepValues ? korr::CloseEditorAction::Accept : korr::CloseEditorAction::Cancel;
    for (korr::SimplePropertyPanel* panel :
         {pageGeneral_, pageFolderProperties_, colourProperties_})
        panel->grid()->closeEditor(action);
}

void PreferencesDialog::takeMemento()
{
    memento_ = korr::AppSettings::instance().createMemento();
}

std::shared_ptr<void> registerPreferencesWindow()
{
    AppMainFrame::PreferencesWindow window;
    // The caller gets a plain pointer; the dialog is a child of the frame and destroys itself on
    // close, so nobody may delete it directly.
    window.make = [](AppMainFrame& frame, const String& title, int page) -> wxTopLevelWindow* {
        return new PreferencesDialog(&frame, title, page);
    };
    window.selectPage = [](wxTopLevelWindow& shown, int page) {
        if (auto* dialog = dynamic_cast<PreferencesDialog*>(&shown))
            dialog->selectPage(page);
    };
    AppMainFrame::registerPreferences(std::move(window));
    // A shared_ptr made from null with a deleter still runs that deleter when its last copy goes,
    // which here clears the registration. The result tests as false even while it is in force, so
    // keep it without checking it.
    return std::shared_ptr<void>(nullptr, [](void*) { AppMainFrame::registerPreferences({}); });
}

} // namespace txcore
