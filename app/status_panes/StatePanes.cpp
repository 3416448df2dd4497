#include "app/status_panes/StatePanes.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/ButtonBase.h"

#include <wx/dc.h>

namespace txcore {

namespace gw = korr::gui::wx;
using korr::translate;

// ---------------------------------------------------------------- extended limits

ExtendedLimitsPane::ExtendedLimitsPane(wxWindow* parent) : StatePane(parent, "ExtendedLimitsPane")
{
    fixSizeForWidth(boldTextWidth("_EXT_"));
    SetToolTip(translate("Extended Limits Mode.  Enable to edit values outside of defined range"));
}

StatePaneLook ExtendedLimitsPane::look() const
{
    return normalStateLook(translate("EXT"));
}

// ---------------------------------------------------------------- freeze

FreezeStatePane::FreezeStatePane(wxWindow* parent)
    : StatePane(parent, "FreezeStatePane"), icon_(gw::loadIcon("freeze.png"))
{
    const int line = guiLineHeight();
    fixSize(wxSize(line + 6, line + 4));
    SetToolTip(toolTipFor(false));
}

korr::String FreezeStatePane::toolTipFor(bool frozen)
{
    return korr::String(translate("Freeze %0.")).arg(frozen ? translate("ON") : translate("OFF"));
}

StatePaneLook FreezeStatePane::look() const
{
    return frozen_ ? highlightedStateLook(korr::String()) : normalStateLook(korr::String());
}

void FreezeStatePane::setFrozen(bool frozen)
{
    if (frozen == frozen_)
        return;
    frozen_ = frozen;
    SetToolTip(toolTipFor(frozen));
    Refresh();
    Update();
}

void FreezeStatePane::doubleClickAction()
{
    if (toggle)
        toggle();
}

void FreezeStatePane::paintPane(wxDC& dc)
{
    StatePane::paintPane(dc);
    const wxBitmap bitmap =
        gw::bitmapForWindow(frozen_ ? gw::colourisedBitmap(icon_, gw::dpiPercent(this), *wxWHITE)
                                    : icon_.bitmapFor(this),
                            this);
    if (!bitmap.IsOk())
        return;
    const wxSize client = GetClientSize();
    const wxSize shown = bitmap.GetLogicalSize();
    dc.DrawBitmap(bitmap, (client.x - shown.x) / 2, (client.y - shown.y) / 2, true);
}

// ---------------------------------------------------------------- hold, coarse/fine, key mode

HoldStatePane::HoldStatePane(wxWindow* parent) : StatePane(parent, "HoldStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901"));
}

StatePaneLook HoldStatePane::look() const
{
    return normalStateLook(translate("Hold OFF"));
}

CoarseFineStatePane::CoarseFineStatePane(wxWindow* parent)
    : StatePane(parent, "CoarseFineStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678"));
}

StatePaneLook CoarseFineStatePane::look() const
{
    return normalStateLook(translate("Fine"));
}

KeyModeStatePane::KeyModeStatePane(wxWindow* parent) : StatePane(parent, "KeyModeStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901234"));
}

StatePaneLook KeyModeStatePane::look() const
{
    return normalStateLook(translate("Key Mode OFF"));
}

// ---------------------------------------------------------------- PC logging

PcLoggingStatePane::PcLoggingStatePane(wxWindow* parent) : StatePane(parent, "PcLoggingStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901234"));
}

void PcLoggingStatePane::setState(int state)
{
    state_ = state;
    Refresh();
    Update();
}

StatePaneLook PcLoggingStatePane::look() const
{
    switch (state_) {
    case 1:
        return {translate("PC Logging OFF"), wxColour(255, 119, 0), *wxWHITE, false};
    case 2:
        return {translate("PC Logging ON"), wxColour(0, 170, 0), *wxWHITE, true};
    default:
        return normalStateLook(translate("PC Logging OFF"));
    }
}

// ---------------------------------------------------------------- auto store, EE

AutoStoreStatePane::AutoStoreStatePane(wxWindow* parent) : StatePane(parent, "AutoStoreStatePane")
{
    fixSizeForWidth(boldTextWidth("012345678901234"));
}

StatePaneLook AutoStoreStatePane::look() const
{
    // Without an automatic-storing object only the background shows.
    return normalStateLook(korr::String());
}

EEStatePane::EEStatePane(wxWindow* parent) : StatePane(parent, "EEStatePane")
{
    wxFont font = GetFont();
    font.SetPointSize(8);
    SetFont(font);
    const int scale = gw::screenDpiPercent();
    fixSize(wxSize(24 * scale / 100, 16 * scale / 100));
    SetToolTip(translate("Double click to store changes in ECU.\n"));
}

StatePaneLook EEStatePane::look() const
{
    return normalStateLook(korr::String());
}

} // namespace txcore
