/*
 * Shows facts about an ECU as an HTML page and reads some of them from the connected device.
 * setMediator subscribes to the ECU's signals and refreshes: a batch of reads is started, and the
 * page is drawn at once from what is known. Each completion stores its text if it has one, drops
 * its entry from pending_ and draws again. The dialogs wrap one such panel; their constructors
 * place it with addContent and then call finishLayout, which sets the geometry and draws the first
 * page.
 */
#include "app/installation/windows/EcuInfoPanel.h"

#include "app/installation/EcuInfoPage.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/commsapi/TransactionSignals.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/objects/EcuString.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuCalXfer.h"
#include "ecu/transactions/IEcuMediator.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/GeometrySetting.h"
#include "gui/widgets/HtmlPage.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/Label.h"

#include <wx/app.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;

// Owns one read while it is under way; onReadCompleted finds the entry again by the address of its
// transaction.
struct EcuInfoPanel::PendingRead
{
    vellora::EcuTransactionPtr read;
    vellora::TransactionSignals signals;
};

namespace {

// The area and length of an object: an ECU string's text length, else the
// object's element size.
vellora::EcuArrayLocation infoReadArea(const vellora::EcuObject& object)
{
    const vellora::EcuDataRef ref = object.address(0);
    vellora::EcuArrayLocation location;
    location.address = ref.address;
    location.elementSize = ref.size;
    location.page = ref.page;
    if (auto* string = dynamic_cast<const vellora::EcuString*>(&object))
        location.elementSize = string->length();
    return location;
}

} // namespace

EcuInfoPanel::EcuInfoPanel(wxWindow* parent) : gw::Panel(parent)
{
    view_ = new gw::HtmlView(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(view_, 1, wxEXPAND | wxALL, gw::defaultBorder());
    SetSizer(column);
}

EcuInfoPanel::~EcuInfoPanel()
{
    disconnectEcu();
    // The completion handlers capture this panel, and the mediator was given the signals, so a
    // late completion would otherwise call into a destroyed object.
    for (PendingRead& pending : pending_)
        pending.signals.completed->disconnect(this);
    pending_.clear();
}

void EcuInfoPanel::onColourChanged(korr::gui::wx::IColourSource* source)
{
    gw::Panel::onColourChanged(source);
    // The page carries the theme's colours.
    render();
}

std::size_t EcuInfoPanel::pendingReads() const
{
    return pending_.size();
}

void EcuInfoPanel::disconnectEcu()
{
    // Emptying the connections afterwards lets this run again, as it does when the destructor
    // follows setMediator.
    changedConnection_.disconnect();
    statusConnection_.disconnect();
    changedConnection_ = {};
    statusConnection_ = {};
}

void EcuInfoPanel::setMediator(vellora::IEcuMediator* mediator)
{
    // Setting the same mediator again neither subscribes twice nor repeats the reads; refresh()
    // does the latter.
    if (mediator == mediator_)
        return;
    reading_ = false;
    disconnectEcu();
    mediator_ = mediator;
    if (mediator_) {
        if (vellora::Ecu* ecu = mediator_->ecu()) {
            // A changed ECU makes the earlier reads out of date, so the flag is cleared and a new
            // batch replaces the old one.
            changedConnection_ = ecu->ecuChanged.connect(this, [this] {
                reading_ = false;
                refresh();
            });
            statusConnection_ =
                ecu->commsStatusChanged.connect(this, [this](std::uint32_t flags) {
                    // reading_ stays true after the batch has finished, so later status signals do
                    // not read everything again; a changed ECU or another mediator clears it.
                    if ((flags & 4u) != 0 && !reading_)
                        refresh();
                });
        }
    }
    refresh();
}

void EcuInfoPanel::refresh()
{
    // Must come before render(), because it sets the serial number's placeholder that the page
    // then shows.
    startReads();
    render();
}

void EcuInfoPanel::startReads()
{
    if (!mediator_)
        return;
    // Cuts off an earlier batch that is still running, so its late results cannot mix with those
    // of the new one.
    for (PendingRead& pending : pending_)
        pending.signals.completed->disconnect(this);
    pending_.clear();
    vellora::Ecu* ecu = mediator_->ecu();
    vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr;
    if (!ecu || !vdf || !ecu->commsApi().isReady()) {
        serialText_ = "{Not Connected}";
        return;
    }
    auto queue = [this](const korr::String& name, const vellora::EcuArrayLocation& location,
                        ReadKind kind) {
        PendingRead pending;
        auto* read = new vellora::EcuReadArray(korr::String("Reading %0").arg(name), location, 1);
        pending.read = vellora::EcuTransactionPtr(read);
        // The handler holds a plain pointer to tell the reads apart; the entry in pending_ owns
        // the transaction until onReadCompleted has taken its bytes.
        pending.signals.completed->connect(this, [this, read, kind](vellora::EcuError code) {
            onReadCompleted(read, kind, code == vellora::ecuerror::kSuccess);
        });
        pending_.push_back(std::move(pending));
    };
    serialText_.clear();
    if (vellora::EcuObject* serial = vdf->serialNumberObject()) {
        const std::vector<std::uint8_t>& held = ecu->serialNumber();
        // A serial number the ECU object already holds is shown at once, yet it is read again all
        // the same.
        serialText_ = held.empty() ? korr::String("{Reading from ECU...}") : serialNumberText(held);
        queue(korr::String("Serial Number"), infoReadArea(*serial), ReadKind::Serial);
    }
    if (vellora::EcuObject* product = vdf->productIdObject())
        queue(product->name(), infoReadArea(*product), ReadKind::Other);
    for (int i = 0; i < vdf->ecuStringCount(); ++i) {
        vellora::EcuString* string = vdf->ecuStringAt(i);
        // The serial number object may itself be among the strings; skipping it avoids a second
        // read.
        if (!string || string == vdf->serialNumberObject())
            continue;
        const vellora::EcuArrayLocation location = infoReadArea(*string);
        if (location.address == vellora::EcuDataRef::kNoAddress || location.elementSize == 0)
            continue;
        queue(string->name(), location, ReadKind::Other);
    }
    if (vdf->hasCalibrationNameArea()) {
        vellora::EcuArrayLocation location;
        location.address = vdf->calibrationNameAddress;
        location.elementSize = vdf->calibrationNameSize;
        queue(korr::String("Calibration Name"), location, ReadKind::CalibrationName);
    }
    // With nothing queued reading_ stays as it is, so a later status signal can try again.
    if (pending_.empty())
        return;
    // Set before any read runs, since a status signal raised meanwhile would otherwise start
    // another batch.
    reading_ = true;
    // Hand the batch over; a completion may come at once and shrink the list.
    std::vector<std::pair<vellora::EcuTransactionPtr, vellora::TransactionSignals>> batch;
    for (const PendingRead& pending : pending_)
        batch.emplace_back(pending.read, pending.signals);
    // A completion may destroy the panel or take its mediator away. The guard turns null with the
    // panel and is tested first, because mediator_ is a member and must not be touched after that.
    korr::GuardedPtr<EcuInfoPanel> self(this);
    for (auto& [read, signals] : batch) {
        if (!self || !mediator_)
            return;
        mediator_->runImmediately(read.get(), signals);
    }
}

void EcuInfoPanel::onReadCompleted(vellora::EcuReadArray* read, ReadKind kind, bool succeeded)
{
    // A read that failed leaves its text as it was.
    if (succeeded && kind == ReadKind::Serial)
        serialText_ = serialNumberText(read->bytes);
    if (succeeded && kind == ReadKind::CalibrationName)
        calibrationName_ = calibrationNameText(read->bytes);
    // A completion may belong to any entry, not just the first. The loop must end after the erase,
    // which invalidates the iterator.
    for (auto it = pending_.begin(); it != pending_.end(); ++it) {
        if (it->read.get() == read) {
            // The list entry holds the transaction that is emitting: let it
            // go once the emission is over.
            vellora::EcuTransactionPtr keep = it->read;
            pending_.erase(it);
            // The function does nothing; what counts is its captured pointer, which is released
            // only when the event loop has run it later.
            wxTheApp->CallAfter([keep] {});
            break;
        }
    }
    render();
}

void EcuInfoPanel::render()
{
    EcuInfoFacts facts;
    facts.serialText = serialText_;
    vellora::Ecu* ecu = mediator_ ? mediator_->ecu() : nullptr;
    // Without an ECU the page gets the serial text alone, such as the "not connected" notice.
    if (ecu) {
        facts.definition = ecu->vdf();
        facts.calibration = ecu->calibration();
        if (ecu->commsApi().isReady())
            facts.ecuIdentity = ecu->commsApi().identity();
        facts.coProVersion = ecu->coProVersion();
        addDefinitionFacts(facts);
        // calibrationName_ outlives a change of definition, so it is passed on only when the
        // current one has an area for it.
        if (facts.definition && facts.definition->hasCalibrationNameArea())
            facts.calibrationName = calibrationName_;
    }
    gw::HtmlPage page;
    page.body = ecuInfoBody(facts);
    html_ = page.html();
    view_->SetPage(html_);
}

// ---- Dialogs ----

EcuInfoDialogBase::EcuInfoDialogBase(wxWindow* parent, const korr::String& title,
                                     korr::ISettings* settings)
    : gw::Dialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      settings_(settings ? settings : &korr::userSettings())
{
    // settings_ cannot be null from here on, since a null argument was replaced by the user's
    // settings; the object passed in must outlive the dialog, whose destructor still writes to it.
    panel_ = new EcuInfoPanel(this);
}

EcuInfoDialogBase::~EcuInfoDialogBase()
{
    gw::saveGeometry(*this, *settings_, korr::String(kGeometryKey));
}

void EcuInfoDialogBase::setMediator(vellora::IEcuMediator* mediator)
{
    panel_->setMediator(mediator);
}

void EcuInfoDialogBase::addContent(wxBoxSizer* column, wxSizer* buttons)
{
    // The panel keeps the standard border around its page: with a second
    // one here the page stood in by two borders while the buttons stood in
    // by one, and the gap above the buttons was doubled. One border all
    // round, and the same gap between the page and the rows under it.
    const int border = gw::defaultBorder();
    // Goes in front of the rows the caller has already added and takes all spare height; the
    // buttons follow those rows.
    column->Insert(0, panel_, 1, wxEXPAND);
    column->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, border);
    SetSizer(column);
}

void EcuInfoDialogBase::finishLayout()
{
    // Default size and centring come first, so that a stored geometry can override them.
    SetSize(gw::scaleByDpi(this, 420, 540));
    CentreOnParent();
    gw::restoreGeometry(*this, *settings_, korr::String(kGeometryKey));
    panel_->refresh();
}

EcuInfoDialog::EcuInfoDialog(wxWindow* parent, korr::ISettings* settings)
    : EcuInfoDialogBase(parent, korr::String("ECU Information"), settings)
{
    // The content must exist before finishLayout, so the button is created and placed first; the
    // column passed on is empty, as this dialog has no extra rows.
    ok_ = new gw::Button(this, korr::String("&Ok"), 0, wxID_OK);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(ok_, 0);
    addContent(new wxBoxSizer(wxVERTICAL), buttons);
    finishLayout();
}

VerifyEcuInfoDialog::VerifyEcuInfoDialog(wxWindow* parent, korr::ISettings* settings)
    : EcuInfoDialogBase(parent, korr::String("Verify ECU Information"), settings)
{
    const int border = gw::defaultBorder();
    okId = wxID_OK;
    auto* question = new gw::Label(this, korr::String("Do you want to continue with programming?"));
    // Continue carries the standard OK id, so a caller tells it from Cancel by the usual dialog
    // result.
    continue_ = new gw::Button(this, korr::String("Continue"), 0, wxID_OK);
    auto* cancel = new gw::Button(this, korr::String("&Cancel"), 0, wxID_CANCEL);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer(1);
    buttons->Add(continue_, 0, wxRIGHT, border);
    buttons->Add(cancel, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    // No border on top: the panel's own border already makes the gap above the question.
    column->Add(question, 0, wxLEFT | wxRIGHT | wxBOTTOM, border);
    addContent(column, buttons);
    finishLayout();
}

} // namespace txcore
