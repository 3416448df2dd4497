#include "gui/windows/ProgressDialog.h"

#include "core/foundation/ui/ColourHsl.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/SizerBuilder.h"

#include <algorithm>
#include <cmath>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// The log colour of a level: the light one, or in the dark theme the same
// hue and saturation with the lightness inverted.
wxColour logColour(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    if (!isDarkTheme())
        return wxColour(red, green, blue);
    Hsl hsl = rgbToHsl(red, green, blue);
    hsl.lightness = 1.0f - hsl.lightness;
    const RgbaColour dark = hslToRgb(hsl);
    return wxColour(dark.red, dark.green, dark.blue);
}

} // namespace

ProgressDialog::ProgressDialog(wxWindow* parent, const String& title, int options, wxWindowID id,
                               long style, const Icon& abortIcon)
    : Dialog(parent, title, style, id)
{
    LabelDivider* heading = nullptr;
    if (!(options & NoHeading))
        heading = new LabelDivider(this, translate("Progress"));
    if (options & ShowLog) {
        log_ = new RichTextEdit(this, String(), wxTE_MULTILINE | wxTE_READONLY);
        log_->SetMinSize(scaleByDpi(this, 200, 64));
    } else {
        messageLabel_ = new Label(this, String(), 0);
    }
    statusLabel_ = new Label(this, String(), 0);
    gauge_ = new ProgressBar(this, wxID_ANY, 100, wxGA_HORIZONTAL);
    gauge_->setValue(lastValue_);
    LabelDivider* line = new LabelDivider(this);
    if (abortIcon.drawingSource())
        abortButton_ = new Button(this, abortIcon, translate("&Abort"), 0, wxID_ANY);
    else
        abortButton_ = new Button(this, translate("&Abort"), 0, wxID_ANY);

    const int border = defaultBorder();
    auto* column = new wxBoxSizer(wxVERTICAL);
    if (heading)
        column->Add(heading, 0, wxEXPAND | wxALL, border);
    if (log_)
        column->Add(log_, 1, wxEXPAND | wxALL, border);
    else
        column->Add(messageLabel_, 0, wxEXPAND | wxALL, border);
    column->Add(statusLabel_, 0, wxEXPAND | wxALL, border);
    column->Add(gauge_, 0, wxEXPAND | wxALL, border);

    if (options & ExtraArea)
        extraSizer_ = new wxBoxSizer(wxVERTICAL);
    contentSizer_ = new wxBoxSizer(wxVERTICAL);
    buttonSizer_ = new wxBoxSizer(wxHORIZONTAL);
    buttonSizer_->AddStretchSpacer(1);
    buttonSizer_->Add(abortButton_, 0, wxEXPAND);

    wxSizer* layout =
        (SizerBuilder() << SizerEntry(extraSizer_, 0, wxEXPAND)
                        << SizerEntry(column, log_ ? 1 : 0, wxEXPAND)
                        << SizerEntry(contentSizer_, log_ ? 0 : 1, wxEXPAND)
                        << SizerEntry(line, 0, wxEXPAND)
                        << SizerEntry(SizerBuilder(border) << SizerSpacer::vertical(border)
                                                           << SizerEntry(buttonSizer_, 1, wxEXPAND),
                                      0, wxEXPAND))
            .sizer(border);
    setExpandingSizer(this, border, layout);

    abortButton_->clicked.connect(this, &ProgressDialog::onAbortClicked);

    const wxSize least = scaleByDpi(this, 400, 180);
    const wxSize best = GetBestSize();
    const wxSize size(std::max(least.x, best.x), std::max(least.y, best.y));
    SetSize(size);
    SetMinSize(size);
    Centre(wxBOTH);

    defaultAttr_ = defaultTextAttr();
    errorAttr_ = defaultAttr_;
    errorAttr_.SetTextColour(logColour(170, 0, 0));
    warningAttr_ = defaultAttr_;
    warningAttr_.SetTextColour(logColour(170, 170, 0));
}

bool ProgressDialog::Show(bool show)
{
    const bool done = Dialog::Show(show);
    if (show) {
        Refresh();
        Update();
    }
    return done;
}

bool ProgressDialog::logEndVisible() const
{
    return log_ && log_->isEndVisible();
}

void ProgressDialog::showLogEnd()
{
    log_->showEnd();
}

long ProgressDialog::appendLogLine(const String& text)
{
    const bool follow = logEndVisible();
    const long start = log_->GetLastPosition();
    // One line break: GTK's buffer keeps "\r\n" as two characters.
    log_->AppendText(text + "\n");
    if (follow)
        showLogEnd();
    return start;
}

void ProgressDialog::addMessage(const String& text, int level, bool update)
{
    if (log_) {
        if (level == ErrorLevel)
            appendStyledLine(text, errorAttr_);
        else if (level == WarningLevel)
            appendStyledLine(text, warningAttr_);
        else
            appendLogLine(text);
        if (update)
            log_->Update();
    } else if (messageLabel_) {
        messageLabel_->SetLabel(text);
        if (update)
            messageLabel_->Update();
    }
}

void ProgressDialog::appendStyledLine(const String& text, const wxTextAttr& attr)
{
    if (!log_) {
        addMessage(text, PlainLevel, true);
        return;
    }
    const long start = appendLogLine(text);
    log_->SetStyle(start, log_->GetLastPosition(), attr);
}

wxTextAttr ProgressDialog::defaultTextAttr() const
{
    return log_ ? log_->GetDefaultStyle() : wxTextAttr();
}

void ProgressDialog::setStatus(const String& text)
{
    statusLabel_->SetLabel(text);
}

void ProgressDialog::setRange(int range)
{
    gauge_->SetRange(range);
}

void ProgressDialog::setValue(int value)
{
    if (value == lastValue_)
        return;
    lastValue_ = value;
    gauge_->setValue(value);
}

void ProgressDialog::setProgress(double fraction)
{
    // NaN would not convert to int; it cannot be a fraction done either.
    if (fraction < 0 || std::isnan(fraction)) {
        lastValue_ = -1;
        gauge_->pulse();
        return;
    }
    fraction = std::min(fraction, 1.0);
    setValue(static_cast<int>(gauge_->GetRange() * fraction));
}

void ProgressDialog::setErrorState()
{
    gauge_->setState(ProgressBar::Error);
}

void ProgressDialog::finish()
{
    finished_ = true;
    abortButton_->SetLabel(translate("&OK"));
    setProgress(1.0);
}

void ProgressDialog::abort()
{
    GuardedPtr<ProgressDialog> self(this);
    aborted();
    if (self)
        reject();
}

void ProgressDialog::abortIfRunning()
{
    if (!finished_)
        abort();
}

void ProgressDialog::onAbortClicked()
{
    if (!finished_)
        abort();
    else if (IsModal())
        accept();
    else
        Destroy();
}

} // namespace korr::gui::wx
