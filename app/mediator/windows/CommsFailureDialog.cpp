#include "app/mediator/windows/CommsFailureDialog.h"

#include "app/mediator/windows/IEcuWindowHost.h"
#include "core/runtime/help/HelpId.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/IconLabel.h"

#include <wx/app.h>
#include <wx/sizer.h>

namespace txcore {

namespace {

CommsFailureDialog* processWindow = nullptr;

constexpr long kStyle = wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT;

} // namespace

CommsFailureTraits::CommsFailureTraits()
{
    addField(korr::String("Message")).displayTextFunction = [](const korr::String& text) {
        return text;
    };
}

CommsFailureDialog::CommsFailureDialog(wxWindow* parent, IEcuWindowHost* host)
    : Frame(parent, korr::translate("Comms Failures"), kStyle, wxID_ANY), host_(host),
      messages_(std::make_unique<CommsFailureModel>()),
      warning_(new korr::gui::wx::IconLabel(
          this, korr::gui::wx::loadIcon("warning.48x48.png"),
          korr::translate("Errors were encountered communicating with the ECU"))),
      list_(new korr::gui::wx::ModelGridAuto(this, wxVSCROLL | wxHSCROLL | wxBORDER_THEME,
                                             messages_.get())),
      dontShowAgain_(new korr::gui::wx::CheckBox(this, korr::translate("Don't show again"))),
      verify_(new korr::gui::wx::Button(this, korr::translate("Verify ECU"))),
      clear_(new korr::gui::wx::Button(this, korr::translate("Clear Messages"))),
      ok_(korr::gui::wx::makeOkButton(this))
{
    if (!processWindow)
        processWindow = this;

    korr::AssignHelpId(korr::defineHelpId("CommsFailureDialog/warningLabel"), warning_);
    korr::AssignHelpId(korr::defineHelpId("CommsFailureDialog/verifyButton"), verify_);
    korr::AssignHelpId(korr::defineHelpId("CommsFailureDialog/clearButton"), clear_);
    korr::AssignHelpId(korr::defineHelpId("CommsFailureDialog/messagesList"), list_);
    korr::AssignHelpId(korr::defineHelpId("CommsFailureDialog/dontShowAgainCheck"), dontShowAgain_);
    korr::AssignHelpId(korr::defineHelpId("CommsFailureDialog/okButton"), ok_);

    const int border = korr::gui::wx::defaultBorder();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(dontShowAgain_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    buttons->AddStretchSpacer(1);
    buttons->Add(verify_, 0, wxRIGHT, border);
    buttons->Add(clear_, 0, wxRIGHT, border);
    buttons->Add(ok_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(warning_, 0, wxEXPAND | wxALL, border);
    column->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);

    SetSize(korr::gui::wx::scaleByDpi(this, 500, 500));
    Centre(wxBOTH);

    Bind(wxEVT_CLOSE_WINDOW, &CommsFailureDialog::onClose, this);
    ok_->clicked.connect(this, [this] { Close(); });
    clear_->clicked.connect(this, [this] { messages_->clear(); });
    verify_->clicked.connect(this, [this] {
        if (host_)
            host_->verifyCalibration();
    });
}

CommsFailureDialog::~CommsFailureDialog()
{
    if (processWindow == this)
        processWindow = nullptr;
}

CommsFailureDialog* CommsFailureDialog::instance(IEcuWindowHost* host)
{
    if (!processWindow)
        new CommsFailureDialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, host);
    processWindow->host_ = host;
    return processWindow;
}

CommsFailureDialog* CommsFailureDialog::existing()
{
    return processWindow;
}

korr::String CommsFailureDialog::failureText(CommsFailureKind kind, std::uint32_t address,
                                             std::uint32_t size,
                                             const std::vector<korr::String>& names)
{
    const char* access = kind == CommsFailureKind::Write  ? "write"
                         : kind == CommsFailureKind::Read ? "read"
                                                          : "command";
    const int digits = address < 0x100 ? 2 : address < 0x10000 ? 4 : 8;
    korr::String text = korr::String(korr::translate("Failed %0 at address 0x%1, size %2"))
                            .arg(korr::translate(access))
                            .arg(korr::String(wxString::Format("%0*X", digits, address)))
                            .arg(size);
    if (!names.empty()) {
        text += ": ";
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += names[i];
        }
    }
    return text;
}

void CommsFailureDialog::addFailure(CommsFailureKind kind, std::uint32_t address,
                                    std::uint32_t size, const std::vector<korr::String>& names,
                                    IEcuWindowHost* host)
{
    instance(host)->addMessage(failureText(kind, address, size, names));
}

void CommsFailureDialog::addMessage(const korr::String& text)
{
    messages_->append(text);
    showIfWanted();
}

void CommsFailureDialog::showIfWanted()
{
    if (dontShowAgain_->GetValue())
        return;
    Show();
    Raise();
}

void CommsFailureDialog::onClose(wxCloseEvent& event)
{
    if (event.CanVeto()) {
        event.Veto();
        Hide();
    } else {
        Destroy();
    }
}

} // namespace txcore
