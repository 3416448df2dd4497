#include "gui/windows/TaskDialog.h"

#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/BoxSizer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/ImageWidget.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Panel.h"
#include "gui/widgets/TaskButton.h"
#include "gui/windows/ModalLoop.h"

#include <algorithm>
#include <cmath>
#include <wx/settings.h>
#include <wx/sizer.h>

namespace korr::gui::wx {
namespace {

double hueToChannel(double p, double q, double t)
{
    if (t < 0)
        t += 1;
    if (t > 1)
        t -= 1;
    if (t < 1.0 / 6)
        return p + (q - p) * 6 * t;
    if (t < 0.5)
        return q;
    if (t < 2.0 / 3)
        return p + (q - p) * (2.0 / 3 - t) * 6;
    return p;
}

} // namespace

void TaskDialogInfo::addButton(std::vector<ButtonDescription>& list, int id, const String& label,
                               int buttonFlags, int placement, const Icon& icon,
                               const String& description)
{
    list.push_back({id, label, buttonFlags, placement, icon, description});
}

wxColour scaleLightness(const wxColour& colour, double factor)
{
    const double r = colour.Red() / 255.0;
    const double g = colour.Green() / 255.0;
    const double b = colour.Blue() / 255.0;
    const double high = std::max({r, g, b});
    const double low = std::min({r, g, b});
    const double lightness = (high + low) / 2;
    double hue = 0;
    double saturation = 0;
    if (high != low) {
        const double d = high - low;
        saturation = lightness > 0.5 ? d / (2 - high - low) : d / (high + low);
        if (high == r)
            hue = (g - b) / d + (g < b ? 6 : 0);
        else if (high == g)
            hue = (b - r) / d + 2;
        else
            hue = (r - g) / d + 4;
        hue /= 6;
    }
    const double l = std::clamp(lightness * factor, 0.0, 1.0);
    auto channel = [](double v) { return static_cast<unsigned char>(std::lround(v * 255)); };
    if (saturation == 0)
        return wxColour(channel(l), channel(l), channel(l), colour.Alpha());
    const double q = l < 0.5 ? l * (1 + saturation) : l + saturation - l * saturation;
    const double p = 2 * l - q;
    return wxColour(channel(hueToChannel(p, q, hue + 1.0 / 3)), channel(hueToChannel(p, q, hue)),
                    channel(hueToChannel(p, q, hue - 1.0 / 3)), colour.Alpha());
}

TaskDialog::TaskDialog(wxWindow* parent, const TaskDialogInfo& info)
    : Dialog(parent, info.title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    layoutFrom(info);
}

TaskDialog::TaskDialog(wxWindow* parent)
    : Dialog(parent, String(), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{}

bool TaskDialog::isVerificationChecked() const
{
    return verificationBox && verificationBox->GetValue();
}

int TaskDialog::ShowModal()
{
    return runModalLoop(*this, [this] { return Dialog::ShowModal(); });
}

void TaskDialog::bindButton(wxWindow* button, const ButtonDescription& description)
{
    madeButtons.push_back(button);
    if (!(description.buttonFlags & ButtonDescription::kNoBinding)) {
        const int id = description.id;
        button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent& event) {
            GuardedPtr<Dialog> self(this);
            // The dialog base's own handling first (OK accepts, Apply
            // applies, the escape id rejects); it may end or destroy it.
            GetEventHandler()->ProcessEvent(event);
            if (!self || closingSignalled())
                return;
            if (IsModal())
                EndModal(id);
            else
                endModal(id);
        });
    }
    if (description.buttonFlags & ButtonDescription::kDefault) {
        if (auto* push = dynamic_cast<ButtonBase*>(button))
            push->SetDefault();
        SetDefaultItem(button);
        button->SetFocus();
    }
}

void TaskDialog::layoutFrom(const TaskDialogInfo& info)
{
    const bool dark = isDarkTheme();
    const wxColour content = dark ? systemColour(wxSYS_COLOUR_APPWORKSPACE) : *wxWHITE;
    const wxColour line =
        dark ? systemColour(wxSYS_COLOUR_BTNSHADOW) : systemColour(wxSYS_COLOUR_BTNFACE);
    SetBackgroundColour(content);

    contentPanel = new Panel(this);
    contentPanel->SetBackgroundColour(content);
    if (info.separator) {
        separatorLine = new Panel(this);
        separatorLine->SetMinSize(wxSize(-1, 1));
        separatorLine->SetMaxSize(wxSize(-1, 1));
        separatorLine->SetBackgroundColour(scaleLightness(line, 0.8));
    }
    if (info.buttonArea)
        buttonPanel = new Panel(this);

    auto* image = new ImageWidget(contentPanel, info.icon);
    image->SetBackgroundColour(content);
    headingLabel = new Label(contentPanel, info.heading);
    headingLabel->SetFont(mainInstructionFont(this));
    headingLabel->SetForegroundColour(mainInstructionColour(content));
    textLabel = new Label(contentPanel, info.text);
    if (info.wrapWidth >= 0)
        textLabel->Wrap(info.wrapWidth);
    if (info.autoWrap)
        textLabel->setAutoWrap(true);

    // Command links.
    auto* links = new wxBoxSizer(wxVERTICAL);
    for (const ButtonDescription& link : info.commandLinks) {
        auto* button =
            new TaskButton(contentPanel, link.id,
                           {link.icon, buttonLabel(link, false), link.description, String()});
        links->Add(button, 0, wxEXPAND);
        links->AddSpacer(5);
        bindButton(button, link);
    }

    const int s = 5 * dpiPercent(this) / 100;
    // Content.
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    auto* column = new BoxSizer(wxVERTICAL, s);
    panelSizer->Add(column, 1, wxEXPAND | wxALL, s);
    auto* top = new BoxSizer(wxHORIZONTAL, s);
    column->Add(top, 0, wxEXPAND);
    column->Add(1, 2 * s, 0, wxEXPAND);
    auto* linksRow = new BoxSizer(wxHORIZONTAL, s);
    column->Add(linksRow, 1, wxEXPAND);

    auto* iconColumn = new BoxSizer(wxVERTICAL, s);
    iconColumn->Add(image, 0, wxEXPAND);
    iconColumn->AddStretchSpacer(1);
    auto* textColumn = new BoxSizer(wxVERTICAL, s);
    textColumn->Add(headingLabel, 0, wxEXPAND);
    textColumn->Add(textLabel, 0, wxEXPAND);
    top->Add(s, 1, 0, wxEXPAND);
    top->Add(iconColumn, 0, wxEXPAND);
    top->Add(s, 1, 0, wxEXPAND);
    top->Add(textColumn, 0, wxEXPAND);
    top->Add(s, 1, 0, wxEXPAND);

    linksRow->Add(2 * s, 1, 0, wxEXPAND);
    linksRow->Add(links, 1, wxEXPAND);
    linksRow->Add(2 * s, 1, 0, wxEXPAND);
    contentPanel->SetSizer(panelSizer);

    // Buttons.
    if (buttonPanel) {
        auto* pushButtons = new wxBoxSizer(wxHORIZONTAL);
        bool first = true;
        for (const ButtonDescription& description : info.buttons) {
            const String label = buttonLabel(description, false);
            Button* button =
                !description.icon.isEmpty()
                    ? new Button(buttonPanel, description.icon, label, 0, description.id)
                    : new Button(buttonPanel, label, 0, description.id);
            if (!first)
                pushButtons->AddSpacer(5);
            first = false;
            pushButtons->Add(button, 0, wxEXPAND);
            bindButton(button, description);
        }
        auto* areaSizer = new wxBoxSizer(wxVERTICAL);
        auto* row = new BoxSizer(wxHORIZONTAL, s);
        areaSizer->Add(row, 1, wxEXPAND | wxALL, s);
        if (!info.verificationText.IsEmpty()) {
            verificationBox = new CheckBox(buttonPanel, info.verificationText);
            verificationBox->SetValue(info.verificationChecked);
            if (!info.verificationTip.IsEmpty())
                verificationBox->SetToolTip(info.verificationTip);
            row->Add(verificationBox, 0, wxALIGN_CENTER_VERTICAL);
        }
        row->AddStretchSpacer(1);
        row->Add(pushButtons, 0, wxEXPAND);
        buttonPanel->SetSizer(areaSizer);
    }

    if (info.layout) {
        auto* sizer = new BoxSizer(wxVERTICAL, 0);
        sizer->Add(contentPanel, 1, wxEXPAND);
        if (separatorLine)
            sizer->Add(separatorLine, 0, wxEXPAND);
        if (buttonPanel)
            sizer->Add(buttonPanel, 0, wxEXPAND);
        SetSizer(sizer);
        Fit();
        CentreOnParent(wxBOTH);
    }
}

} // namespace korr::gui::wx
