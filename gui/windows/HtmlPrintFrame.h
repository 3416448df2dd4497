#pragma once
// korr::gui::wx::HtmlPrintFrame: a floating tool frame that shows an HTML
// page and offers page setup, print preview and printing of it, copying
// and saving. The page printed, copied and saved may differ from the one
// shown (an empty print page means the shown one).
//
// Printing goes through one process-wide printing object ("Printing", made
// on first use, kept to the end of the program, margins 10 mm all round,
// landscape pages each time it prints, previews or sets up):
// every handler first makes the calling frame its parent window; a frame
// that goes leaves it without one. Tests install their own printing
// object (a guard of PrintingHook) so that no print dialog opens.
//
// "Save HTML" asks for a path through FileDialog (tests answer in its place
// through a guard of SavePathChooserHook) and writes the print page in UTF-8 through a
// temporary file renamed over the target; a name without an extension gets
// ".html"; Cancel writes nothing. A file
// that cannot be written is reported in a message box.
//
// "Copy HTML" puts the print page on the clipboard as HTML (UTF-8).
//
// Closing the frame destroys it. Main thread only.
#include "platform/hooks/GlobalHook.h"
#include "core/foundation/base/String.h"
#include "gui/windows/Frame.h"

#include <functional>
#include <memory>

class wxBoxSizer;
class wxMenu;

namespace korr::gui::wx {

class HtmlView;
class Button;

// What the frame asks of the printing object.
class HtmlPrinting
{
public:
    virtual ~HtmlPrinting();
    virtual void setParentWindow(wxWindow* window) = 0;
    virtual wxWindow* parentWindow() const = 0;
    // Millimetres on all four sides.
    virtual void setMargins(int millimetres) = 0;
    virtual void pageSetup() = 0;
    virtual void preview(const String& html, const String& basePath) = 0;
    virtual void print(const String& html, const String& basePath) = 0;
};

class HtmlPrintFrame : public Frame
{
public:
    static constexpr long kStyle =
        wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;
    static constexpr int kMarginMillimetres = 10;

    HtmlPrintFrame(wxWindow* parent, const String& title);
    ~HtmlPrintFrame() override;

    // Shows `display`; prints, copies and saves `print`, or `display` when
    // it is empty. Relative references resolve from no location.
    void setPage(const String& display, const String& print = String());

    // The process-wide printing object: the one a guard of PrintingHook
    // holds (tests; not owned), else the GUI library's, made on first use.
    static HtmlPrinting& printing();
    struct PrintingTag;
    using PrintingHook = korr::GlobalHook<PrintingTag, HtmlPrinting*>;

    // Answers the chosen path, empty for Cancel; a guard of the hook replaces
    // the file dialog (tests; empty: the dialog).
    struct SavePathChooserTag;
    using SavePathChooserHook =
        korr::GlobalHook<SavePathChooserTag,
                         String(wxWindow* parent, const String& title, const String& wildcard)>;
    using SavePathChooser = SavePathChooserHook::Value;

    // Shows the menu at the point of the window (the window's own popup
    // menu, at the pointer for wxDefaultPosition). Tests answer in its
    // place (a guard of the hook) so that no menu opens; empty: the popup.
    struct MenuPopupTag;
    using MenuPopupHook = korr::GlobalHook<MenuPopupTag, void(wxWindow& window, wxMenu& menu,
                                                              const wxPoint& position)>;
    using MenuPopup = MenuPopupHook::Value;

    // The handlers of the buttons and menus.
    void pageSetup();
    void printPreview();
    void print();
    void copySelection();
    void copyHtml();
    // Asks for a path and writes the print page there; false when cancelled
    // or the file could not be written.
    bool saveHtml();

    // The menus of the frame ("Copy") and of the HTML view ("Copy",
    // "Copy HTML", "Save HTML").
    std::unique_ptr<wxMenu> frameMenu();
    std::unique_ptr<wxMenu> viewMenu();

    const String& displayHtml() const { return displayHtml_; }
    const String& printHtml() const { return printHtml_; }
    const String& basePath() const { return basePath_; }
    HtmlView* htmlView() const { return html_; }
    wxBoxSizer* contentSizer() const { return content_; }

private:
    void onMenu(wxCommandEvent& event);

    String displayHtml_;
    String basePath_;
    String printHtml_;
    wxBoxSizer* content_ = nullptr;
    HtmlView* html_ = nullptr;
};

// Writes the text as UTF-8 through a temporary file renamed over `path`;
// throws korr::Exception when it cannot.
void writeUtf8File(const String& path, const String& text);

} // namespace korr::gui::wx
