/*
 * Keeps one identifier word and makes the text field and the type button show it. Changes after
 * construction pass through setId, which fits the word to what is allowed, remembers the extended
 * form and refreshes the display; setIdAndNotify adds the signal, and only when the word really
 * changed. Typed text is first turned into a word by readCanIdEditText, a free function that needs
 * no window. Signal receivers may destroy the widget, so the text handlers guard themselves before
 * emitting.
 */
#include "gui/widgets/CanIdEdit.h"

#include "core/foundation/values/Variant.h"
#include "core/ports/CanIdPreference.h"
#include "core/ports/CanPort.h"
#include "core/runtime/settings/Settings.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/App.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/ScreenMetrics.h"
#include "gui/widgets/TextEdit.h"

#include <wx/dcscreen.h>
#include <wx/sizer.h>
#include <wx/tooltip.h>

namespace korr::gui::wx {

CanIdEdit::Options CanIdEdit::optionsFor(const ISettings& settings)
{
    return hexCanIdsPreference(settings) ? Options(0) : Options(CanIdFormat::Decimal);
}

CanIdEdit::Options CanIdEdit::defaultOptions()
{
    // The application's settings are asked for only when an application exists; without one the
    // format is hexadecimal.
    if (!App::instance())
        return 0;
    return optionsFor(appSettings());
}

// The id is stored as given, without the fitting setId does. The remembered extended form starts
// as the same number with the extended bit, so toggling 0x123 first gives 0x20000123.
CanIdEdit::CanIdEdit(wxWindow* parent, const std::uint32_t& id, const Options& options, long style)
    : Panel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, "korrpanel"),
      id_(id), lastExtended_((id & CanId::kExtendedMask) | kExtended), options_(options)
{
    typeButton_ = new Button(this, typeText());
    typeButton_->SetToolTip(translate("ID: Standard (S) / Extended (E)"));
    clearButton_ = new Button(this, loadIcon("delete.png"), String());
    clearButton_->SetToolTip(translate("Clear"));
    wxCoord textWidth = 0;
    wxCoord textHeight = 0;
    {
        wxScreenDC dc;
        dc.SetFont(typeButton_->GetFont());
        dc.GetTextExtent(typeButton_->GetLabel(), &textWidth, &textHeight);
    }
    const wxSize buttonSize(textWidth + 8, guiFontLineHeight() + 8);
    for (Button* button : {typeButton_, clearButton_}) {
        button->SetMaxSize(buttonSize);
        button->SetInitialSize(buttonSize);
    }
    edit_ = new TextEdit(this, String(), style);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(edit_, 1, wxEXPAND);
    sizer->Add(typeButton_, 0, wxEXPAND);
    sizer->Add(clearButton_, 0, wxEXPAND);
    SetSizer(sizer);
    clearButton_->Hide();
    clearButton_->Disable();
    // Decided once, from the style given: a read-only field gets no connections at all, so its
    // buttons and text can never change the identifier.
    if (edit_->IsEditable()) {
        typeButton_->clicked.connect(this, &CanIdEdit::toggleType);
        clearButton_->clicked.connect(this, &CanIdEdit::clear);
        edit_->editingFinished.connect(this, &CanIdEdit::onText);
        edit_->returnPressed.connect(this, &CanIdEdit::onEnter);
    } else {
        typeButton_->Disable();
    }
    updateDisplay();
    Bind(KORR_EVT_SETTINGS_CHANGED, &CanIdEdit::onSettingsChanged, this);
}

String CanIdEdit::typeText() const
{
    if (id_ == kNone)
        return translate(" - ");
    return translate((id_ & kExtended) ? " E " : " S ");
}

void CanIdEdit::updateDisplay()
{
    edit_->setText(id_ == kNone ? String() : formatCanId(id_, options_));
    typeButton_->SetLabel(typeText());
}

bool CanIdEdit::setId(std::uint32_t id)
{
    // None has to be tested first: its word has all bits set, the extended bit included, and would
    // otherwise be masked into an ordinary identifier.
    if (id == kNone) {
        if (!allowNone_)
            id = 0;
    } else if (!allowExtended_) {
        id &= CanId::kStandardMask;
    }
    if (id == id_)
        return false;
    id_ = id;
    // A standard identifier equal to the low 11 bits of the remembered one leaves it alone, which
    // lets a toggle be undone: 0x38DAF110 becomes 0x110 and later returns in full. Any other
    // standard identifier, such as 0x123, replaces it with 0x20000123. None leaves it untouched.
    if (id != kNone) {
        if (id & kExtended)
            lastExtended_ = id;
        else if (id != (lastExtended_ & CanId::kStandardMask))
            lastExtended_ = id | kExtended;
    }
    updateDisplay();
    return true;
}

void CanIdEdit::setIdAndNotify(std::uint32_t id)
{
    if (setId(id))
        changed(id_);
}

void CanIdEdit::toggleType()
{
    // None toggles as if it were 0. Its low bits need not match the remembered identifier, and
    // then the extended bit is simply added.
    const std::uint32_t current = id_ == kNone ? 0 : id_;
    std::uint32_t next;
    if (current & kExtended)
        next = current & CanId::kStandardMask;
    else if (current == (lastExtended_ & CanId::kStandardMask))
        next = lastExtended_;
    else
        next = current | kExtended;
    setIdAndNotify(next);
}

void CanIdEdit::setExtended(bool extended)
{
    // None counts as not extended, so asking for standard leaves none in place, while asking for
    // extended turns it into an identifier.
    if (isExtended() != extended)
        toggleType();
}

void CanIdEdit::setOptions(const Options& options)
{
    // Only these two bits affect the comparison; options that differ in other bits alone are not
    // stored.
    constexpr Options kFormatBits = CanIdFormat::Register | CanIdFormat::Decimal;
    if ((options & kFormatBits) == (options_ & kFormatBits))
        return;
    options_ = options;
    updateDisplay();
}

void CanIdEdit::setAllowExtended(bool allow)
{
    // Set before setId runs, which reads it. The remembered extended identifier survives the
    // reduction, so toggling after extended ones are allowed again restores it.
    allowExtended_ = allow;
    typeButton_->Enable(allow && edit_->IsEditable());
    if (!allow && id_ != kNone && (id_ & kExtended))
        setId(id_ & CanId::kStandardMask);
}

void CanIdEdit::setAllowNone(bool allow)
{
    allowNone_ = allow;
    clearButton_->Show(allow);
    clearButton_->Enable(allow && edit_->IsEditable());
    if (!allow && id_ == kNone)
        setId(0);
    // Showing or hiding the clear button changes the room left for the field, so the sizer has to
    // run again.
    Layout();
}

std::optional<std::uint32_t> readCanIdEditText(const String& text, std::uint32_t current,
                                               std::uint8_t options, bool allowExtended,
                                               bool allowNone)
{
    if (text.empty() && allowNone)
        return CanIdEdit::kNone;
    // Register form is a form of the hexadecimal text only (a decimal text
    // shows the identifier itself): reading it so keeps text and value one.
    if (options & CanIdFormat::Decimal)
        options &= std::uint8_t(~CanIdFormat::Register);
    bool extended = false;
    // This first parse only decides the frame type; its number is discarded. From a standard
    // identifier, hexadecimal "7FF" stays standard and "800" becomes extended; in register form
    // the limit lies at 0xFFE0, which shifts down to 0x7FF. If the parse fails, the standard
    // parser below has the last word.
    if (allowExtended) {
        if (current == CanIdEdit::kNone || !(current & CanIdEdit::kExtended)) {
            bool ok = false;
            const std::uint32_t n = parseCanIdText(text, options, &ok);
            // In register form a standard identifier stands five bits up: too
            // large is what does not fit 11 bits after the shift.
            const std::uint32_t bits = (options & CanIdFormat::Register) ? n >> 5 : n;
            extended = ok && ((n & CanIdEdit::kExtended) ||
                              (bits & CanId::kExtendedMask) > CanId::kStandardMask);
        } else {
            // An extended identifier stays extended however small the new number is; only the type
            // button or a setter makes it standard.
            extended = true;
        }
    }
    bool ok = false;
    const std::uint32_t id =
        extended ? parseExtendedCanId(text, options, &ok) : parseStandardCanId(text, options, &ok);
    if (!ok)
        return std::nullopt;
    return id;
}

void CanIdEdit::onText(const String& text)
{
    const std::optional<std::uint32_t> id =
        readCanIdEditText(text, id_, options_, allowExtended_, allowNone_);
    // Unreadable text leaves the identifier as it was, so the old text is written back and no
    // signal is sent.
    if (!id) {
        updateDisplay();
        return;
    }
    GuardedPtr<CanIdEdit> alive(this);
    setIdAndNotify(*id);
    // A receiver of the change may have destroyed the edit.
    if (!alive)
        return;
    // The same identifier in another spelling ("800" for "0x800") shows as
    // the edit writes it.
    updateDisplay();
}

void CanIdEdit::onEnter(const String&)
{
    // Needs its own guard, as the one inside onText ends with that call. Enter is reported even if
    // the text was rejected or changed nothing, with the identifier then in force.
    GuardedPtr<CanIdEdit> alive(this);
    onText(edit_->text());
    if (alive)
        enterPressed(id_);
}

const ISettings* CanIdEdit::settingsSource() const
{
    if (settings_)
        return settings_;
    return App::instance() ? &appSettings() : nullptr;
}

void CanIdEdit::onSettingsChanged(SettingsChangedEvent& event)
{
    // Skipping lets other handlers of the same event see it too.
    event.Skip();
    const ISettings* settings = settingsSource();
    // Settings that do not hold the preference leave the current format alone instead of resetting
    // it to a default.
    if (!settings || !holdsHexCanIdsPreference(*settings))
        return;
    setOptions(optionsFor(*settings));
}

void CanIdEdit::DoSetToolTip(wxToolTip* tip)
{
    // The field does not exist until late in the constructor, hence the check. The two buttons
    // keep their own tooltips.
    if (edit_) {
        if (tip)
            edit_->SetToolTip(tip->GetTip());
        else
            edit_->UnsetToolTip();
    }
    // The caller hands over ownership and the tip is not passed on to the base class, so it ends
    // here; the field was given only its text.
    delete tip;
}

} // namespace korr::gui::wx
