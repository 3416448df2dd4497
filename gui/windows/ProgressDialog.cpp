#include "gui/windows/ProgressDialog.h"

#include "core/foundation/ui/ColourContrast.h"
#include "core/foundation/ui/ColourHsl.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/LayoutHelpers.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/RichTextEdit.h"
#include "gui/widgets/SizerBuilder.h"

#include <algorithm>
#include <cmath>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {

namespace {

// The main column of a dialog with a log. Its least height asks for the
// log's frame and kProgressLogLines lines in the log's current font; once
// the box sizer has placed the items, the log gives up the pixels beyond its
// last whole line, which widen the gap below it.
class LogColumnSizer : public wxBoxSizer
{
public:
    explicit LogColumnSizer(RichTextEdit* log) : wxBoxSizer(wxVERTICAL), log_(log) {}

    wxSize CalcMin() override
    {
        if (RichTextEdit* log = log_.get()) {
            const int least = log->frameHeight() + kProgressLogLines * log->lineHeight();
            log->SetMinSize(wxSize(log->GetMinSize().x, least));
        }
        return wxBoxSizer::CalcMin();
    }

    void RepositionChildren(const wxSize& minSize) override
    {
        wxBoxSizer::RepositionChildren(minSize);
        RichTextEdit* log = log_.get();
        if (!log || !GetItem(log))
            return;
        const wxSize size = log->GetSize();
        const int height = progressLogHeight(size.y, log->lineHeight(), log->frameHeight());
        if (height != size.y)
            log->SetSize(size.x, height);
    }

private:
    GuardedPtr<RichTextEdit> log_;
};

} // namespace

int progressLogHeight(int available, int lineHeight, int frameHeight)
{
    if (lineHeight <= 0)
        return available;
    if (available - frameHeight < lineHeight)
        return available;
    return frameHeight + (available - frameHeight) / lineHeight * lineHeight;
}

bool isLightSurface(const wxColour& surface)
{
    const double luminance =
        0.587 * surface.Green() + 0.299 * surface.Red() + 0.114 * surface.Blue();
    return static_cast<int>(luminance) > 127;
}

wxColour progressLogColour(const wxColour& colour, const wxColour& surface)
{
    const RgbaColour back = RgbaColour::fromWxColour(surface);
    const Hsl lightForm =
        rgbToHsl(static_cast<std::uint8_t>(colour.Red()), static_cast<std::uint8_t>(colour.Green()),
                 static_cast<std::uint8_t>(colour.Blue()));
    Hsl darkForm = lightForm;
    darkForm.lightness = 1.0f - darkForm.lightness;
    // From a form, whole steps of lightness away from the surface (so that
    // rounding does not drift) until the colour reads; at the end of the
    // range it is black or white.
    const auto walk = [&back](const Hsl& form, float step, RgbaColour& result) {
        for (int i = 0; i <= 100; ++i) {
            Hsl moved = form;
            moved.lightness = std::clamp(form.lightness + step * i, 0.0f, 1.0f);
            result = hslToRgb(moved);
            if (ui::contrastRatio(result, back) >= kProgressLogContrast)
                return true;
        }
        return false;
    };
    const bool light = isLightSurface(surface);
    RgbaColour result;
    if (walk(light ? lightForm : darkForm, light ? -0.01f : 0.01f, result))
        return wxColour(result.red, result.green, result.blue);
    // A surface near the middle that the luminance sum misjudges (a grey of
    // 128 counts as dark, yet white reads on it by 3.9:1 only): the other
    // direction, which then reads.
    RgbaColour other;
    if (walk(light ? darkForm : lightForm, light ? 0.01f : -0.01f, other))
        return wxColour(other.red, other.green, other.blue);
    return wxColour(result.red, result.green, result.blue);
}

ProgressDialog::ProgressDialog(wxWindow* parent, const String& title, int options, wxWindowID id,
                               long style, const Icon& abortIcon)
    : Dialog(parent, title, style, id)
{
    LabelDivider* heading = nullptr;
    if (!(options & NoHeading))
        heading = new LabelDivider(this, translate("Progress"));
    if (options & ShowLog) {
        log_ = new RichTextEdit(this, String(), wxTE_MULTILINE | wxTE_READONLY);
        // The height is the column's: kProgressLogLines whole lines.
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
    wxBoxSizer* column = log_ ? new LogColumnSizer(log_) : new wxBoxSizer(wxVERTICAL);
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
    updateLevelStyles();
}

wxColour ProgressDialog::logBackground() const
{
    return log_ ? log_->GetBackgroundColour() : systemColour(wxSYS_COLOUR_WINDOW);
}

void ProgressDialog::updateLevelStyles()
{
    const wxColour surface = logBackground();
    if (levelSurface_.IsOk() && surface == levelSurface_)
        return;
    levelSurface_ = surface;
    errorAttr_ = defaultAttr_;
    errorAttr_.SetTextColour(progressLogColour(wxColour(170, 0, 0), surface));
    warningAttr_ = defaultAttr_;
    warningAttr_.SetTextColour(progressLogColour(wxColour(170, 170, 0), surface));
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
        updateLevelStyles();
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
