#include "app/workspace/panels/NotesView.h"

#include "app/docking/model/DockArchive.h"
#include "app/mediator/EcuMediator.h"
#include "app/session/Session.h"
#include "app/views/IViewSession.h"
#include "app/views/ViewRegistry.h"
#include "core/foundation/archive/Archive.h"
#include "core/models/properties/BooleanPolicies.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyFactory.h"
#include "core/models/properties/PropertyModel.h"
#include "core/runtime/settings/FontSettings.h"
#include "core/runtime/settings/Settings.h"
#include "ecu/calibration/Calibration.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/RichTextEdit.h"

#include <algorithm>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::String;

namespace {

double guiFontPoints()
{
    return wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize();
}

double minimumFontPoints()
{
    const korr::ISettings* user = korr::installedUserSettings();
    const std::optional<int> minimum = user ? korr::minFontPointSize(*user) : std::nullopt;
    return minimum ? *minimum : 0.0;
}

} // namespace

// ---- NotesViewBase ----------------------------------------------------------------------

NotesViewBase::NotesViewBase(wxWindow* parent) : AppViewPanel(parent, "NotesView")
{
    SetBackgroundColour(gw::systemColour(5));
    editor_ = new gw::RichTextEdit(this, String(), wxBORDER_NONE | wxWANTS_CHARS, String("text"));
    editor_->SetMinSize(wxSize(100, 16));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(editor_, 1, wxEXPAND | wxALL, 1);
    SetSizer(sizer);
    SetMinSize(wxSize(100, 16));
    setBestSize(gw::scaleByDpi(this, 200, 200));
    editor_->textChanged.connect(this, [this](const String&) {
        if (!loading_)
            onTextChanged();
    });
    applyFont();
}

NotesViewBase::~NotesViewBase()
{
    calibrationChanged_.disconnect();
    notesChanged_.disconnect();
    editor_->textChanged.disconnect(this);
}

String NotesViewBase::text() const
{
    return editor_->text();
}

void NotesViewBase::setText(const String& text)
{
    editor_->setText(text);
}

vellora::Ecu* NotesViewBase::sessionEcu() const
{
    auto* main = dynamic_cast<Session*>(session());
    return main ? main->ecu() : nullptr;
}

EcuMediator* NotesViewBase::sessionMediator() const
{
    auto* main = dynamic_cast<Session*>(session());
    return main ? main->mediator() : nullptr;
}

vellora::Calibration* NotesViewBase::boundCalibration() const
{
    return notesChanged_.signal() ? bound_ : nullptr;
}

void NotesViewBase::bind()
{
    vellora::Ecu* ecu = sessionEcu();
    vellora::ICalibration* current = ecu ? ecu->calibration() : nullptr;
    vellora::Calibration* calibration = current ? vellora::fileCalibration(*current) : nullptr;
    if (calibration && calibration == boundCalibration()) {
        load();
        return;
    }
    unbind();
    if (!calibration) {
        const bool was = loading_;
        loading_ = true;
        editor_->Clear();
        loading_ = was;
        // The ECU may attach one later.
        if (ecu)
            calibrationChanged_ = ecu->calibrationReset.connect(this, [this] { bind(); });
        return;
    }
    bound_ = calibration;
    calibrationChanged_ = ecu->calibrationReset.connect(this, [this] { bind(); });
    notesChanged_ =
        calibration->detailsChanged.connect(this, [this](vellora::ICalibration*) { load(); });
    load();
}

void NotesViewBase::unbind()
{
    calibrationChanged_.disconnect();
    notesChanged_.disconnect();
    calibrationChanged_ = {};
    notesChanged_ = {};
    bound_ = nullptr;
}

void NotesViewBase::load()
{
    const bool was = loading_;
    loading_ = true;
    if (editCalibrationNotes_) {
        vellora::Calibration* calibration = boundCalibration();
        if (calibration && calibration->notes() != editor_->text())
            editor_->setText(calibration->notes());
    }
    loading_ = was;
}

void NotesViewBase::setEditCalibrationNotes(bool on)
{
    if (on == editCalibrationNotes_)
        return;
    editCalibrationNotes_ = on;
    if (on) {
        unbind();
        bind();
        return;
    }
    unbind();
    const bool was = loading_;
    loading_ = true;
    editor_->Clear();
    loading_ = was;
}

void NotesViewBase::onTextChanged()
{
    storeNotes();
}

void NotesViewBase::storeNotes()
{
    if (!editCalibrationNotes_)
        return;
    vellora::Calibration* calibration = boundCalibration();
    if (!calibration)
        return;
    const String text = editor_->text();
    if (calibration->notes() == text)
        return;
    if (EcuMediator* mediator = sessionMediator())
        mediator->setModified(true);
    const bool was = loading_;
    loading_ = true;
    calibration->setNotes(text);
    loading_ = was;
}

void NotesViewBase::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    if (editCalibrationNotes_)
        bind();
}

// ---- font -----------------------------------------------------------------------------------

void NotesViewBase::setFontSize(double points)
{
    fontSize_ = points;
    applyFont();
}

double NotesViewBase::effectiveFontSize() const
{
    const double size = fontSize_ > 0.0 ? fontSize_ : guiFontPoints();
    return std::max(size, minimumFontPoints());
}

void NotesViewBase::applyFont()
{
    wxFont font = editor_->GetFont();
    if (!font.IsOk())
        font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetFractionalPointSize(effectiveFontSize());
    editor_->SetFont(font);
    wxTextAttr style = editor_->GetDefaultStyle();
    style.SetFont(font);
    editor_->SetDefaultStyle(style);
    editor_->Refresh();
}

void NotesViewBase::onSettingsChanged(wxEvent& event)
{
    applyFont();
    AppViewPanel::onSettingsChanged(event);
}

void NotesViewBase::defineFontProperty(korr::PropertyModel& model)
{
    using korr::translate;
    korr::PropertyCategory* appearance =
        model.findOrAddCategory(String("appearance"), translate(String("Appearance")));
    korr::RealPropertyPolicy policy;
    policy.setLimits(8.0, 24.0);
    policy.setDefault(guiFontPoints());
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    auto size = korr::makeProperty(
        policy,
        korr::describeProperty(String("font_size"), translate(String("Font Size")),
                               translate(String("Size of the text."))),
        [this, alive] { return alive ? (fontSize_ > 0.0 ? fontSize_ : guiFontPoints()) : 0.0; },
        [this, alive](double points) {
            if (alive)
                setFontSize(points);
        });
    model.addProperty(size.get(), appearance);
}

void NotesViewBase::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    defineFontProperty(model);
}

// ---- editor commands ----------------------------------------------------------------------

void NotesViewBase::selectAll()
{
    editor_->SelectAll();
}

void NotesViewBase::selectNone()
{
    const long caret = editor_->GetInsertionPoint();
    editor_->SetSelection(caret, caret);
}

void NotesViewBase::cut()
{
    editor_->Cut();
}

void NotesViewBase::copy()
{
    editor_->Copy();
}

void NotesViewBase::paste()
{
    editor_->Paste();
}

bool NotesViewBase::deleteSelection()
{
    long from = 0;
    long to = 0;
    editor_->GetSelection(&from, &to);
    if (from == to)
        return false;
    editor_->Remove(from, to);
    return true;
}

gw::Icon NotesViewBase::icon()
{
    return gw::loadIcon("notes.png");
}

void NotesViewBase::setToolTip(const String& text)
{
    AppViewPanel::setToolTip(text);
    editor_->SetToolTip(text);
}

// ---- NotesView ----------------------------------------------------------------------------

NotesView::NotesView(wxWindow* parent) : NotesViewBase(parent)
{
    // The pad starts at the smallest size the user allows.
    wxFont font = editor()->GetFont();
    if (font.IsOk() && font.GetFractionalPointSize() < minimumFontPoints()) {
        font.SetFractionalPointSize(minimumFontPoints());
        editor()->SetFont(font);
    }
}

IViewScriptTemplate* NotesView::scriptTemplate(IViewScriptContext& context)
{
    return context.kindTemplate(ViewScriptKind::Notes);
}

void NotesView::defineProperties(korr::PropertyModel& model)
{
    using korr::translate;
    NotesViewBase::defineProperties(model);
    korr::PropertyCategory* edit = model.findOrAddCategory(String("edit"), translate(String("Edit")));
    korr::BoolPropertyPolicy policy;
    policy.setDefault(false);
    korr::GuardedPtr<korr::GuardedObject> alive(static_cast<korr::GuardedObject*>(this));
    auto flag = korr::makeProperty(
        policy,
        korr::describeProperty(
            String("edit_calibration_notes"), translate(String("Edit Calibration Notes")),
            translate(String("If enabled then the view edits the notes of the Calibration file."))),
        [this, alive] { return alive && editCalibrationNotes(); },
        [this, alive](bool on) {
            if (alive)
                setEditCalibrationNotes(on);
        });
    model.addProperty(flag.get(), edit);
}

void NotesView::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
    String value = text();
    {
        DockArchiveElement element(L"text", archive);
        if (!element)
            return;
        korr::transferContent(archive, value);
    }
    // In calibration mode the calibration's notes stand: the text stored
    // with the layout must not overwrite them.
    if (archive.loading() && !editCalibrationNotes())
        setText(value);
}

// ---- CalibrationNotesPanel ------------------------------------------------------------------

CalibrationNotesPanel::CalibrationNotesPanel(wxWindow* parent) : NotesViewBase(parent)
{
    setEditCalibrationNotes(true);
}

void CalibrationNotesPanel::defineProperties(korr::PropertyModel& model)
{
    NotesViewBase::defineProperties(model);
}

void CalibrationNotesPanel::serialize(korr::Archive& archive)
{
    AppViewPanel::serialize(archive);
}

} // namespace txcore
