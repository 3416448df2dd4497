/*
 * Keeps an adjustment channel's settings in editor widgets between load() and save(). User edits
 * reach the handlers bound in the constructor, which emit changed unless loading_ is set, so
 * filling the form from a description stays silent. The two type choices also drive which numeric
 * fields are enabled, and this has to be recomputed after they are set from code. Offset and
 * threshold travel as text through readValueText() and valueEditText(), with empty text standing
 * for unset. zeroBase() takes the base channel's reading at the main layer's cursor and puts its
 * negation into the offset field.
 */
#include "app/analysis_views/windows/AdjustmentChannelPanel.h"

#include "analysis/logdata/Layer.h"
#include "analysis/logdata/Layers.h"
#include "analysis/logdata/LogFile.h"
#include "analysis/logdata/SampleCursor.h"
#include "app/analysis_views/LogContextImpl.h"
#include "app/analysis_views/ZeroBase.h"
#include "app/analysis_views/windows/ChannelPicker.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace lumo {

namespace {

using korr::String;

// The enum value itself is stored in the item's client-data pointer, so nothing is allocated or
// freed. Rows are ordered by name, so a row number says nothing about the enum value, and readers
// must go through the client data.
template <class E>
void fillAdjustmentChoice(wxChoice* choice)
{
    // The name table's names in alphabetical order.
    for (const auto& [name, value] : enumNames<E>().byName)
        choice->Append(wxString(korr::translate(name)),
                       reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}

template <class E>
E adjustmentChoiceValue(const wxChoice& choice)
{
    const int item = choice.GetSelection();
    // wxChoice reports a missing selection as a negative index, which has no client data to read.
    // The result is then the enum's zero value.
    if (item < 0)
        return E{};
    return static_cast<E>(reinterpret_cast<std::intptr_t>(choice.GetClientData(item)));
}

template <class E>
void selectAdjustmentValue(wxChoice& choice, E value)
{
    // A selected row that already carries the value is kept. If two names in the table share one
    // value, the selection does not jump to the first of them.
    if (choice.GetSelection() >= 0 && adjustmentChoiceValue<E>(choice) == value)
        return;
    // A value that no row carries leaves the selection as it was.
    for (unsigned i = 0; i < choice.GetCount(); ++i)
        if (static_cast<E>(reinterpret_cast<std::intptr_t>(choice.GetClientData(i))) == value) {
            choice.SetSelection(static_cast<int>(i));
            return;
        }
}

wxString adjustmentNumberText(double value)
{
    // The C-locale form writes '.' as decimal separator whatever the user's locale, which is what
    // adjustmentReadDouble() parses.
    return wxString::FromCDouble(value);
}

double adjustmentReadDouble(const wxTextCtrl& edit)
{
    double value = 0.0;
    // ToCDouble succeeds when the whole text is a number, so "12 Hz" gives 0, not 12.
    return edit.GetValue().ToCDouble(&value) ? value : 0.0;
}

std::uint32_t adjustmentReadUInt(const wxTextCtrl& edit)
{
    unsigned long value = 0;
    if (!edit.GetValue().ToULong(&value))
        return 0;
    // Where unsigned long has 64 bits, "5000000000" parses and is capped at 4294967295 here; a
    // plain cast would wrap it to 705032704.
    return value > 0xFFFFFFFFul ? 0xFFFFFFFFu : static_cast<std::uint32_t>(value);
}

} // namespace

korr::TypedNumber readValueText(const String& text)
{
    const std::string bytes = text.trimmed().toStdString();
    if (bytes.empty())
        return {};
    char* end = nullptr;
    // One of these characters anywhere selects the double path; 'n' and 'i' are there for "nan"
    // and "inf". So "12" becomes the integer 12 and "1e3" the double 1000. Text after the number
    // is ignored on both paths: "2.5 m" gives 2.5.
    if (bytes.find_first_of(".eEnNiI") != std::string::npos) {
        const double value = std::strtod(bytes.c_str(), &end);
        return end == bytes.c_str() ? korr::TypedNumber() : korr::TypedNumber::fromDouble(value);
    }
    // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE would be
    // mistaken for an overflow of this text.
    errno = 0;
    const long long value = std::strtoll(bytes.c_str(), &end, 10);
    if (end == bytes.c_str())
        return {};
    // An integer too large for 64 bits is read again as a double instead of being pinned to the
    // limit: "9223372036854775808", one above the maximum, becomes about 9.22e18.
    if (errno == ERANGE)
        return korr::TypedNumber::fromDouble(std::strtod(bytes.c_str(), nullptr));
    return korr::TypedNumber::fromInt64(value);
}

String valueEditText(const korr::TypedNumber& value)
{
    // Empty text is the counterpart of readValueText()'s unset result, and it lets the edit's "Not
    // Set" hint show.
    if (!value.isSet())
        return String();
    if (value.isFloating())
        return String(adjustmentNumberText(value.toDouble()));
    return value.toString();
}

// The editors are children of the panel, so wxWidgets destroys them with it and the member
// pointers own nothing. They are created in reading order, which is also the tab order.
AdjustmentChannelPanel::AdjustmentChannelPanel(wxWindow* parent, LogContextImpl& context)
    : wxPanel(parent, wxID_ANY), context_(context)
{
    SetName("AdjustmentChannelPanel");
    const int gap = FromDIP(4);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // Adds a titled group to the column and returns its two-column grid, whose second column takes
    // the spare width. The caller fills the grid with label and editor pairs.
    const auto group = [&](const char* title) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        auto* label = new wxStaticText(this, wxID_ANY, korr::translate(title));
        label->SetFont(label->GetFont().Bold());
        row->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        row->Add(new wxStaticLine(this), 1, wxALIGN_CENTER_VERTICAL | wxLEFT, gap * 2);
        sizer->Add(row, 0, wxEXPAND | wxTOP, gap * 2);
        auto* grid = new wxFlexGridSizer(2, gap, gap * 2);
        grid->AddGrowableCol(1);
        sizer->Add(grid, 0, wxEXPAND | wxTOP, gap);
        return grid;
    };
    const auto row = [&](wxFlexGridSizer* grid, const char* label, wxWindow* editor) {
        grid->Add(new wxStaticText(this, wxID_ANY, korr::translate(label)), 0,
                  wxALIGN_CENTER_VERTICAL);
        grid->Add(editor, 1, wxEXPAND);
    };
    const auto edit = [&] { return new wxTextCtrl(this, wxID_ANY); };

    wxFlexGridSizer* channel = group("Channel");
    name_ = edit();
    base_ = new ChannelPicker(this);
    base_->setContext(&context_);
    row(channel, "Name", name_);
    row(channel, "Base Channel", base_);

    wxFlexGridSizer* offset = group("Offset");
    auto* offsetRow = new wxBoxSizer(wxHORIZONTAL);
    offset_ = edit();
    offset_->SetHint("Not Set");
    zeroBase_ = new wxButton(this, wxID_ANY, korr::translate("Zero Base"));
    offsetRow->Add(offset_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, gap);
    offsetRow->Add(zeroBase_, 0, wxALIGN_CENTER_VERTICAL);
    offset->Add(new wxStaticText(this, wxID_ANY, korr::translate("Base Offset")), 0,
                wxALIGN_CENTER_VERTICAL);
    offset->Add(offsetRow, 1, wxEXPAND);

    wxFlexGridSizer* declick = group("Declick");
    declick_ = new wxChoice(this, wxID_ANY);
    fillAdjustmentChoice<LogChannelDeclickType>(declick_);
    threshold_ = edit();
    threshold_->SetHint("Not Set");
    maxWidth_ = edit();
    row(declick, "Type", declick_);
    row(declick, "Threshold", threshold_);
    row(declick, "Max Width [samples]", maxWidth_);

    wxFlexGridSizer* filter = group("Filter");
    filter_ = new wxChoice(this, wxID_ANY);
    fillAdjustmentChoice<LogChannelFilterType>(filter_);
    frequency1_ = edit();
    frequency2_ = edit();
    taps_ = edit();
    row(filter, "Type", filter_);
    row(filter, "Frequency 1 [Hz]", frequency1_);
    row(filter, "Frequency 2 [Hz]", frequency2_);
    row(filter, "Taps [samples]", taps_);

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(sizer, 1, wxEXPAND | wxALL, gap * 2);
    SetSizer(outer);

    // The starting values are set before any handler is bound, so building the panel emits
    // nothing.
    selectAdjustmentValue(*declick_, enumNames<LogChannelDeclickType>().defaultValue);
    selectAdjustmentValue(*filter_, enumNames<LogChannelFilterType>().defaultValue);
    maxWidth_->ChangeValue("0");
    frequency1_->ChangeValue("0");
    frequency2_->ChangeValue("0");
    taps_->ChangeValue("0");

    const auto notify = [this](wxCommandEvent&) {
        if (!loading_)
            changed.emit();
    };
    // wxEVT_TEXT comes from typing and from SetValue(), but not from ChangeValue(), which the
    // panel's own code uses to write the edits.
    for (wxTextCtrl* text :
         {name_, offset_, threshold_, maxWidth_, frequency1_, frequency2_, taps_})
        text->Bind(wxEVT_TEXT, notify);
    for (wxChoice* choice : {declick_, filter_})
        choice->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) {
            // Enabling is brought up to date before the signal, so listeners find the fields in
            // their new state.
            updateEnabling();
            if (!loading_)
                changed.emit();
        });
    // Unlike the wx editors, the picker also signals when its name is set from code, so the
    // loading_ test here is what keeps load() quiet.
    base_->channelChanged.connect(this, [this](const korr::String&) {
        if (!loading_)
            changed.emit();
    });
    zeroBase_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { zeroBase(); });
    updateEnabling();
}

AdjustmentChannelPanel::~AdjustmentChannelPanel() = default;

LogChannelFilterType AdjustmentChannelPanel::filterType() const
{
    return adjustmentChoiceValue<LogChannelFilterType>(*filter_);
}

LogChannelDeclickType AdjustmentChannelPanel::declickType() const
{
    return adjustmentChoiceValue<LogChannelDeclickType>(*declick_);
}

void AdjustmentChannelPanel::setFilterType(LogChannelFilterType type)
{
    // SetSelection() raises no wxEVT_CHOICE, so the handler's work is repeated here. changed is
    // emitted even if the type was already selected.
    selectAdjustmentValue(*filter_, type);
    updateEnabling();
    if (!loading_)
        changed.emit();
}

void AdjustmentChannelPanel::setDeclickType(LogChannelDeclickType type)
{
    selectAdjustmentValue(*declick_, type);
    updateEnabling();
    if (!loading_)
        changed.emit();
}

void AdjustmentChannelPanel::updateEnabling()
{
    // The state is derived from the choices on each call and stored nowhere. Bandpass enables both
    // frequencies and the taps; another filter type except None leaves the second frequency
    // disabled.
    const LogChannelFilterType filter = filterType();
    const bool filtering = filter != LogChannelFilterType::None;
    const bool band =
        filter == LogChannelFilterType::Bandpass || filter == LogChannelFilterType::Bandstop;
    const bool declicking = declickType() != LogChannelDeclickType::None;
    frequency1_->Enable(filtering);
    taps_->Enable(filtering);
    frequency2_->Enable(band);
    threshold_->Enable(declicking);
    maxWidth_->Enable(declicking);
}

void AdjustmentChannelPanel::load(const LogChannelInfo& info)
{
    // base_->setName() signals when the name differs. Without the flag, a listener calling save()
    // at that moment would get the new name together with the previous offset and filter.
    loading_ = true;
    name_->ChangeValue(wxString(info.name));
    base_->setName(info.baseChannel);
    offset_->ChangeValue(wxString(valueEditText(info.offset)));
    selectAdjustmentValue(*filter_, info.filterType);
    frequency1_->ChangeValue(adjustmentNumberText(info.filterLowHz));
    frequency2_->ChangeValue(adjustmentNumberText(info.filterHighHz));
    taps_->ChangeValue(wxString::Format("%u", info.filterTaps));
    selectAdjustmentValue(*declick_, info.declickType);
    threshold_->ChangeValue(wxString(valueEditText(info.declickThreshold)));
    maxWidth_->ChangeValue(wxString::Format("%u", info.declickMaxWidth));
    loading_ = false;
    updateEnabling();
}

// Flags are added to those already set, and members of info that are not assigned here keep their
// values, so the caller can pass an existing description.
void AdjustmentChannelPanel::save(LogChannelInfo& info) const
{
    // A computed channel of doubles, marked as an adjustment channel.
    info.flags |= LogChannelInfoFields::kMathChannel | LogChannelInfoFields::kAdjustment;
    info.rawField.setRawType(0x48);
    info.name = String(name_->GetValue());
    info.baseChannel = base_->name();
    // Text that is no number is saved as unset here, while the frequencies, taps and width fall
    // back to 0.
    info.offset = readValueText(String(offset_->GetValue()));
    info.filterType = filterType();
    info.filterLowHz = adjustmentReadDouble(*frequency1_);
    info.filterHighHz = adjustmentReadDouble(*frequency2_);
    info.filterTaps = adjustmentReadUInt(*taps_);
    info.declickType = declickType();
    info.declickThreshold = readValueText(String(threshold_->GetValue()));
    info.declickMaxWidth = adjustmentReadUInt(*maxWidth_);
}

void AdjustmentChannelPanel::zeroBase()
{
    Layer* main = context_.layers().mainLayer();
    LogFile* file = main ? main->logFile() : nullptr;
    if (!file || base_->name().empty())
        return;
    const LogChannelPtr channel = file->channelByName(base_->name());
    if (!channel)
        return;
    // The value the layer reported for the cursor, else one read at the
    // cursor's time.
    korr::TypedNumber value;
    // Kept apart from the value because the cursor data may list the channel with an unset value.
    // That counts as the answer, and no second read is made.
    bool found = false;
    for (const auto& [name, sample] : main->cursorData().values)
        if (name == base_->name()) {
            value = sample.value;
            found = true;
            break;
        }
    if (!found) {
        SampleCursor cursor(channel);
        value = cursor.valueAt(main->cursor().time);
    }
    // The reading keeps its own kind, so an unsigned value above the signed range is not turned
    // negative before it is negated. An unsigned 7 ends as the signed integer -7, and 12.5 as
    // -12.5.
    BaseReading reading;
    if (!value.isSet())
        reading = std::monostate();
    else if (value.isFloating())
        reading = value.toDouble();
    else if (value.isSigned())
        reading = value.toInt64();
    else
        reading = static_cast<std::uint64_t>(value.value);
    // An unset or NaN reading yields no offset; the field then keeps its text and nothing is
    // signalled.
    const std::optional<BaseOffset> offset = zeroBaseOffset(reading);
    if (!offset)
        return;
    const korr::TypedNumber negated =
        std::holds_alternative<double>(*offset)
            ? korr::TypedNumber::fromDouble(std::get<double>(*offset))
            : korr::TypedNumber::fromInt64(std::get<std::int64_t>(*offset));
    loading_ = true;
    offset_->ChangeValue(wxString(valueEditText(negated)));
    loading_ = false;
    // Sent once, after the edit holds the new text, so a listener that calls save() gets the new
    // offset.
    changed.emit();
}

} // namespace lumo
