#pragma once
// txcore::EcuInfoPanel: what is known of the ECU definition in use and of
// the connected ECU as an HTML page ("htmlWindow"), its ECU values read
// from the ECU itself through the mediator's transactions; and the two
// dialogs that carry it, txcore::EcuInfoDialog ("ECU Information") and
// txcore::VerifyEcuInfoDialog ("Verify ECU Information", asked before
// firmware programming; "Continue" is the OK button, wxID_OK). Both keep
// their geometry under the one key "EcuInfoDialogBase/geometry/v2". The page
// fills the dialog down to the rows under it, with the standard border all
// round and between them.
//
// The panel follows one mediator at a time: the ECU's `ecuChanged` signal
// clears the reading flag and refreshes, its `commsStatusChanged` signal
// refreshes when the flags hold bit 2 and no batch of reads is out. Every
// text of the definition and of the ECU is escaped in the page. Main
// thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/widgets/Dialog.h"
#include "gui/widgets/Panel.h"

#include <cstdint>
#include <vector>

class wxBoxSizer;
class wxSizer;

namespace korr {
class ISettings;
}
namespace korr::gui::wx {
class Button;
class HtmlView;
} // namespace korr::gui::wx
namespace vellora {
class EcuReadArray;
class IEcuMediator;
} // namespace vellora

namespace txcore {

class EcuInfoPanel : public korr::gui::wx::Panel
{
public:
    explicit EcuInfoPanel(wxWindow* parent);
    ~EcuInfoPanel() override;

    void setMediator(vellora::IEcuMediator* mediator);
    vellora::IEcuMediator* mediator() const { return mediator_; }
    // Starts the ECU reads and renders the page.
    void refresh();
    // The page text as the view shows it.
    const korr::String& html() const { return html_; }

    korr::gui::wx::HtmlView* htmlView() const { return view_; }
    const korr::String& serialText() const { return serialText_; }
    bool reading() const { return reading_; }
    std::size_t pendingReads() const;

    void onColourChanged(korr::gui::wx::IColourSource* source) override;

private:
    struct PendingRead;
    void startReads();
    void render();
    enum class ReadKind { Other, Serial, CalibrationName };
    void onReadCompleted(vellora::EcuReadArray* read, ReadKind kind, bool succeeded);
    void disconnectEcu();

    korr::gui::wx::HtmlView* view_ = nullptr;
    vellora::IEcuMediator* mediator_ = nullptr;
    korr::String serialText_;
    // The calibration name read from the ECU (empty until it is read).
    korr::String calibrationName_;
    std::vector<PendingRead> pending_;
    bool reading_ = false;
    korr::String html_;
    korr::SignalConnectionTemporary changedConnection_;
    korr::SignalConnectionTemporary statusConnection_;
};

class EcuInfoDialogBase : public korr::gui::wx::Dialog
{
public:
    static constexpr const wchar_t* kGeometryKey = L"EcuInfoDialogBase/geometry/v2";

    // `settings` null: the user's settings.
    EcuInfoDialogBase(wxWindow* parent, const korr::String& title,
                      korr::ISettings* settings = nullptr);
    ~EcuInfoDialogBase() override;

    EcuInfoPanel* panel() const { return panel_; }
    void setMediator(vellora::IEcuMediator* mediator);

protected:
    // Installs `column` as the dialog's sizer with the panel on top (taking
    // the height left) and `buttons` at the bottom: the page, the rows the
    // dialog put in `column` and the buttons stand in from the dialog's
    // edges by the standard border, with that gap between them.
    void addContent(wxBoxSizer* column, wxSizer* buttons);
    // Sizes, centres and restores the geometry; the panel refreshes once.
    void finishLayout();

private:
    EcuInfoPanel* panel_ = nullptr;
    korr::ISettings* settings_ = nullptr;
};

class EcuInfoDialog : public EcuInfoDialogBase
{
public:
    explicit EcuInfoDialog(wxWindow* parent, korr::ISettings* settings = nullptr);
    korr::gui::wx::Button* okButton() const { return ok_; }

private:
    korr::gui::wx::Button* ok_ = nullptr;
};

class VerifyEcuInfoDialog : public EcuInfoDialogBase
{
public:
    explicit VerifyEcuInfoDialog(wxWindow* parent, korr::ISettings* settings = nullptr);
    korr::gui::wx::Button* continueButton() const { return continue_; }

private:
    korr::gui::wx::Button* continue_ = nullptr;
};

} // namespace txcore
