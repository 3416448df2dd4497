/*
 * Decides whether a warning has to be acknowledged and, if so, shows it as a modal page with a
 * check box that unlocks OK. confirm() is the entry that respects the stored setting, and show()
 * always opens the dialog. The constructor sets the box from the user settings, and EndModal() or
 * onClose() writes it back, so the choice is saved whichever button ends the dialog. All steps
 * work on one settings object, held by reference, which must outlive the dialog.
 */
#include "app/mediator/windows/SafetyWarningDialog.h"

#include "app/installation/InstalledEcuModels.h"
#include "app/settings/UserSettings.h"
#include "core/foundation/ui/ColourText.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/UiUpdates.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/ModalLoop.h"

#include <wx/app.h>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

// The result starts with a blank so that it can be appended directly to an open tag.
korr::String colourAttribute(const char* name, int entry)
{
    const korr::RgbaColour colour =
        korr::RgbaColour::fromWxColour(korr::gui::wx::systemColour(entry));
    return korr::String(" ") + name + "=\"" + korr::colourHexText(colour) + "\"";
}

// The translated text goes in as HTML, so a literal "&" or "<" in it has to be written as an
// entity. Line breaks in the text are displayed as blanks.
korr::String paragraph(const char* text)
{
    return korr::String("<p>") + korr::translate(text) + "</p>";
}

} // namespace

// The controls are created in the order of the members, which is also the order in which wx moves
// the focus with Tab: page, check box, OK, Cancel.
SafetyWarningDialog::SafetyWarningDialog(wxWindow* parent, korr::UserSettings* settings)
    : Dialog(parent, korr::gui::wx::appName(),
             wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER),
      settings_(settings ? *settings : korr::UserSettings::instance()),
      html_(new korr::gui::wx::HtmlView(this, wxDefaultPosition, wxDefaultSize, wxHW_DEFAULT_STYLE,
                                        "htmlWindow")),
      read_(new korr::gui::wx::CheckBox(this,
                                        korr::translate("&I've read and understood this warning"))),
      ok_(korr::gui::wx::makeOkButton(this)), cancel_(korr::gui::wx::makeCancelButton(this))
{
    html_->SetPage(warningPage());
    // The box shows the opposite of the setting. Through confirm() it starts unticked, because the
    // dialog appears only while the warning is on; a direct show() can start with it ticked and OK
    // available.
    read_->SetValue(!settings_.options().safetyWarning);

    korr::AssignHelpId(korr::defineHelpId("SafetyWarningDialog/html"), html_);
    korr::AssignHelpId(korr::defineHelpId("SafetyWarningDialog/dontShowAgain"), read_);
    korr::AssignHelpId(korr::defineHelpId("SafetyWarningDialog/okButton"), ok_);
    korr::AssignHelpId(korr::defineHelpId("SafetyWarningDialog/cancelButton"), cancel_);

    const int border = korr::gui::wx::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0, wxRIGHT, border);
    buttons->Add(cancel_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Only the page has a stretch factor, so it takes all the extra height when the dialog is
    // resized.
    column->Add(html_, 1, wxEXPAND | wxALL, border);
    column->Add(read_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    // OK follows the box on every update-UI event of the button; it asks for
    // them, since the program sends them only to windows that do.
    korr::gui::wx::onUiUpdate(*ok_,
                              [this](wxUpdateUIEvent& event) { event.Enable(read_->GetValue()); });

    SetSize(korr::gui::wx::scaleByDpi(this, 600, 600));
    // Follows SetSize because centring uses the size the window has at that moment.
    Centre(wxBOTH);
}

SafetyWarningDialog::~SafetyWarningDialog() = default;

// True means the caller may go on. Help generation is tested first, so in that mode the settings
// are not touched.
bool SafetyWarningDialog::confirm(korr::UserSettings* settings)
{
    if (helpGenerationMode())
        return true;
    // The store is chosen once and handed on, so the dialog saves to the same settings that were
    // tested here.
    korr::UserSettings& store = settings ? *settings : korr::UserSettings::instance();
    if (!store.options().safetyWarning)
        return true;
    return show(&store);
}

bool SafetyWarningDialog::show(korr::UserSettings* settings)
{
    // Without an application object or a top window the dialog simply has no parent.
    wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    auto* dialog = new SafetyWarningDialog(top, settings);
    const int answer =
        korr::gui::wx::runModalLoop(*dialog, [dialog] { return dialog->ShowModal(); });
    // Destroy() instead of delete lets wx remove the window once its pending events are done. The
    // answer is already held in a local, and every code other than wxID_OK counts as refusal.
    dialog->Destroy();
    return answer == wxID_OK;
}

// Built on each call, so the page follows the current theme and translation.
korr::String SafetyWarningDialog::warningPage()
{
    // The body tag stays open so that the dark theme can add its colours as attributes; the ">"
    // below closes it in both cases. The light theme gives a plain <body>.
    korr::String page("<html><body");
    if (korr::gui::wx::isDarkTheme())
        page += colourAttribute("bgcolor", wxSYS_COLOUR_WINDOW) +
                colourAttribute("text", wxSYS_COLOUR_WINDOWTEXT) +
                colourAttribute("link", wxSYS_COLOUR_HIGHLIGHT);
    page += ">";
    page +=
        korr::String("<h2><font color=\"#CC3333\">") + korr::translate("WARNING") + "</font></h2>";
    page += paragraph(
        "Working on tractive systems (which includes but is not limited to engine(s), motor(s), "
        "\ninverter(s), high voltage battery packs and high voltage cables) requires special "
        "\nexperience and training. ");
    page += paragraph(
        "Incorrect installation or use of KORR Electronic Control units (ECUs) or software "
        "\nmay lead to electrical / mechanical damage, injury or even death.\nAs such, "
        "installation must only be performed by users with experience with electronic "
        "\ncontrol systems and a competence of Windows based computer software.");
    page += paragraph(
        "All accompanying documentation must be read thoroughly before installation is attempted.");
    page +=
        paragraph("If you are in any doubt about the fitting or use of this product, contact your "
                  "reseller or KORR technical support by e-mail before you go on.");
    page += paragraph(
        "KORR is not responsible for mechanical or electrical damage or personal injury while "
        "the product is used, nor for damage, injury or death caused by misuse, "
        "misunderstanding or miscalibration of the product.");
    page += "</body></html>";
    return page;
}

// Ticked means "do not warn again", hence the negation. Running it twice stores the same value, so
// a repeated call does no harm.
void SafetyWarningDialog::storeSetting()
{
    settings_.options().safetyWarning = !read_->GetValue();
    settings_.save();
}

// The setting is stored first, while the dialog is still running, because show() destroys it once
// the loop has returned.
void SafetyWarningDialog::EndModal(int code)
{
    storeSetting();
    Dialog::EndModal(code);
}

// The modal test has to come before the base handling: once that has ended the loop, IsModal()
// would be false and the setting would be saved a second time.
void SafetyWarningDialog::onClose(wxCloseEvent& event)
{
    // The dialog's own handling ends it through EndModal, which stores the
    // setting itself; a close that does not end the modal loop stores here.
    if (!IsModal())
        storeSetting();
    Dialog::onClose(event);
}

} // namespace txcore
