#include "gui/windows/HtmlPrintFrame.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/files/ReplacingFile.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/FileDialog.h"
#include "gui/widgets/HtmlView.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/clipbrd.h>
#include <wx/cmndata.h>
#include <wx/dataobj.h>
#include <wx/filename.h>
#include <wx/html/htmprint.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/wupdlock.h>

namespace korr::gui::wx {

namespace {

enum : int
{
    kCopyHtmlId = wxID_HIGHEST + 1,
    kSaveHtmlId,
};

// The GUI library's printing object.
class EasyPrinting final : public HtmlPrinting
{
public:
    EasyPrinting() : printing_("Printing", nullptr) {}

    void setParentWindow(wxWindow* window) override { printing_.SetParentWindow(window); }
    wxWindow* parentWindow() const override { return printing_.GetParentWindow(); }
    void setMargins(int mm) override
    {
        wxPageSetupDialogData* data = printing_.GetPageSetupData();
        data->SetMarginTopLeft(wxPoint(mm, mm));
        data->SetMarginBottomRight(wxPoint(mm, mm));
    }
    void pageSetup() override
    {
        landscape();
        printing_.PageSetup();
    }
    void preview(const String& html, const String& basePath) override
    {
        landscape();
        printing_.PreviewText(html, basePath);
    }
    void print(const String& html, const String& basePath) override
    {
        landscape();
        printing_.PrintText(html, basePath);
    }

private:
    // The pages are landscape whenever the print data is fetched, also
    // after portrait was chosen in the page setup.
    void landscape()
    {
        if (wxPrintData* data = printing_.GetPrintData())
            data->SetOrientation(wxLANDSCAPE);
    }

    wxHtmlEasyPrinting printing_;
};

// The GUI library's printing object, once made.
std::unique_ptr<HtmlPrinting>& libraryPrinting()
{
    static std::unique_ptr<HtmlPrinting> object;
    return object;
}

void popUp(wxWindow& window, wxMenu& menu, const wxPoint& position)
{
    if (const HtmlPrintFrame::MenuPopup& popup = HtmlPrintFrame::MenuPopupHook::get())
        popup(window, menu, position);
    else
        window.PopupMenu(&menu, position);
}

String askSavePath(wxWindow* parent, const String& title, const String& wildcard)
{
    if (const HtmlPrintFrame::SavePathChooser& chooser = HtmlPrintFrame::SavePathChooserHook::get())
        return chooser(parent, title, wildcard);
    FileDialog dialog(parent, title, wxEmptyString, wxEmptyString, wildcard, wxFD_SAVE);
    if (runModalLoop(dialog, [&] { return dialog.ShowModal(); }) != wxID_OK)
        return String();
    return dialog.GetPath();
}

} // namespace

HtmlPrinting::~HtmlPrinting() = default;

HtmlPrinting& HtmlPrintFrame::printing()
{
    if (HtmlPrinting* installed = PrintingHook::get())
        return *installed;
    auto& object = libraryPrinting();
    if (!object)
        object = std::make_unique<EasyPrinting>();
    return *object;
}

void writeUtf8File(const String& path, const String& text)
{
    const std::string utf8 = text.toUtf8();
    ReplacingFileStream file;
    file.openFor(path, TFileStream::ModeCreate | TFileStream::ModeWrite);
    if (!utf8.empty())
        file.write(utf8.data(), static_cast<std::uint32_t>(utf8.size()));
    file.commit();
}

HtmlPrintFrame::HtmlPrintFrame(wxWindow* parent, const String& title)
    : Frame(parent, title, kStyle, "frame", FromDIP(wxSize(800, 600), parent))
{
    wxWindowUpdateLocker freeze(this);
    printing().setMargins(kMarginMillimetres);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    content_ = new wxBoxSizer(wxVERTICAL);
    outer->Add(content_, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    const auto addButton = [&](const char* label, void (HtmlPrintFrame::*handler)(), int flags,
                               int border) {
        auto* button = new Button(this, translate(label));
        button->clicked.connect(this, [this, handler] { (this->*handler)(); });
        buttons->Add(button, 0, flags, border);
        return button;
    };
    addButton("Page &Setup...", &HtmlPrintFrame::pageSetup, wxEXPAND | wxRIGHT, 5);
    addButton("Print Pre&view...", &HtmlPrintFrame::printPreview, wxEXPAND | wxRIGHT, 5);
    addButton("&Print...", &HtmlPrintFrame::print, wxEXPAND | wxRIGHT, 5);
    buttons->AddStretchSpacer();
    auto* close = new Button(this, translate("&Close"));
    close->clicked.connect(this, [this] { Close(false); });
    buttons->Add(close, 0, wxEXPAND, 0);
    outer->Add(buttons, 0, wxEXPAND | wxALL, 5);

    html_ = new HtmlView(this, wxDefaultPosition, wxDefaultSize,
                         wxHW_SCROLLBAR_AUTO | wxBORDER_THEME, "htmlWindow");
    html_->SetPage(displayHtml_);
    content_->Add(html_, 1, wxEXPAND);
    SetSizer(outer);

    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        Destroy();
        event.Skip();
    });
    Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        // GTK sends a right press on the view up here as well: the view's
        // own menu follows when the button is released. A menu asked for
        // from the keyboard comes without a position.
        if (event.GetEventObject() == html_ && event.GetPosition() != wxDefaultPosition)
            return;
        std::unique_ptr<wxMenu> menu = frameMenu();
        popUp(*this, *menu, wxDefaultPosition);
    });
    html_->Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& event) {
        std::unique_ptr<wxMenu> menu = viewMenu();
        popUp(*html_, *menu, event.GetPosition());
    });
    Bind(wxEVT_MENU, &HtmlPrintFrame::onMenu, this, wxID_COPY);
    Bind(wxEVT_MENU, &HtmlPrintFrame::onMenu, this, kCopyHtmlId);
    Bind(wxEVT_MENU, &HtmlPrintFrame::onMenu, this, kSaveHtmlId);

    Layout();
    CentreOnParent(wxBOTH);
}

HtmlPrintFrame::~HtmlPrintFrame()
{
    // The printing objects outlive the frame: they must not keep a parent
    // that is gone.
    for (HtmlPrinting* object : {PrintingHook::get(), libraryPrinting().get()})
        if (object && object->parentWindow() == this)
            object->setParentWindow(nullptr);
}

void HtmlPrintFrame::setPage(const String& display, const String& print)
{
    displayHtml_ = display;
    printHtml_ = print.empty() ? display : print;
    basePath_.clear();
    html_->GetParser()->GetFS()->ChangePathTo(wxEmptyString);
    html_->SetPage(displayHtml_);
}

void HtmlPrintFrame::pageSetup()
{
    printing().setParentWindow(this);
    printing().pageSetup();
}

void HtmlPrintFrame::printPreview()
{
    printing().setParentWindow(this);
    printing().preview(printHtml_, basePath_);
}

void HtmlPrintFrame::print()
{
    printing().setParentWindow(this);
    printing().print(printHtml_, basePath_);
}

void HtmlPrintFrame::copySelection()
{
    wxCommandEvent copy(wxEVT_MENU, wxID_COPY);
    copy.SetEventObject(html_);
    html_->GetEventHandler()->ProcessEvent(copy);
}

void HtmlPrintFrame::copyHtml()
{
    if (!wxTheClipboard->Open())
        return;
    // The GUI library's HTML data object writes one byte past the buffer GTK
    // hands it whenever another program pastes: the page goes as the same
    // format's UTF-8 bytes instead.
    const std::string utf8 = printHtml_.toUtf8();
    auto* data = new wxCustomDataObject(wxDF_HTML);
    data->SetData(utf8.size(), utf8.data());
    wxTheClipboard->SetData(data);
    wxTheClipboard->Close();
}

bool HtmlPrintFrame::saveHtml()
{
    String path = askSavePath(this, translate("Save HTML"), "*.html|*.html");
    if (path.empty())
        return false;
    if (wxFileName(path).GetExt().empty())
        path += ".html";
    try {
        writeUtf8File(path, printHtml_);
    } catch (const Exception& error) {
        showError(String(translate("The file %0 could not be written: %1"))
                      .arg(path)
                      .arg(String::fromUtf8(error.what())),
                  wxOK, this);
        return false;
    }
    return true;
}

std::unique_ptr<wxMenu> HtmlPrintFrame::frameMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_COPY, translate("Copy"));
    return menu;
}

std::unique_ptr<wxMenu> HtmlPrintFrame::viewMenu()
{
    auto menu = std::make_unique<wxMenu>();
    menu->Append(wxID_COPY, translate("Copy"));
    menu->Append(kCopyHtmlId, translate("Copy HTML"));
    menu->Append(kSaveHtmlId, translate("Save HTML"));
    return menu;
}

void HtmlPrintFrame::onMenu(wxCommandEvent& event)
{
    // The view's own copy command comes back up here when it does not
    // handle it: it is not passed to the view a second time.
    if (event.GetEventObject() == html_)
        return;
    switch (event.GetId()) {
    case wxID_COPY:
        copySelection();
        break;
    case kCopyHtmlId:
        copyHtml();
        break;
    case kSaveHtmlId:
        saveHtml();
        break;
    default:
        event.Skip();
    }
}

} // namespace korr::gui::wx
