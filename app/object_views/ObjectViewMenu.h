#pragma once
// The context menu every calibration object view shares and the site
// commands behind it: site states and locks, the value tools (absolute
// change, set value, copy fill; percent change, function, smoothing and
// sparse fill through the tool openers), interpolation, the selection
// tools and the site selections by state or lock. Each command on a
// selection is one undo step. The commands act on the view's display (its
// model proxy and site selection, in the view's own orientation), so a
// direction or a row means what the user sees. Everything does nothing
// when the view's model is gone. Main thread only.
#include "app/object_views/EditorToolOpeners.h"

#include <cstdint>
#include <functional>
#include <wx/bitmap.h>
#include <wx/colour.h>

namespace korr::gui::wx {
class MenuPopup;
}

namespace korr {

class MetaModelView;

// The menu texts of the six assignable states (codes 0 to 5).
struct SiteStateText
{
    const char* assignLabel;
    const char* assignHelp;
    const char* selectLabel;
    const char* selectHelp;
};
const SiteStateText& siteStateText(int state);

// The colour of a value state (bits 0-4; codes outside 1-7 as 0).
wxColour stateColour(std::uint8_t state);
// A 12 x 12 swatch of the state's colour with a black outline.
wxBitmap stateSwatch(std::uint8_t state);

// Maps a copy-fill direction seen on screen (16 left, 32 right, 64 up, 128
// down) to the direction in the object's sites, by the orientation flags:
// bit 1 exchanges left and right, bit 2 up and down, then bit 0 turns
// left/right into up/down and back.
int modelFillDirection(int screenDirection, int orientation);
// Interpolation 1 (rows) and 2 (columns) exchanged when bit 0 is set.
int modelInterpolationMode(int mode, int orientation);

void selectSitesWithState(MetaModelView& view, std::uint8_t state);
void selectSitesWithLock(MetaModelView& view, bool locked);
void setSelectedSitesState(MetaModelView& view, std::uint8_t state);
void setSelectedSitesLocked(MetaModelView& view, bool locked);
// The first selected site (column by column, top to bottom) gives the new
// lock: its inverse. Without a selection nothing happens.
void toggleSelectedSitesLock(MetaModelView& view);
void unlockAllSites(MetaModelView& view);
// Fills the selection in a screen direction (16, 32, 64, 128).
void copyFill(MetaModelView& view, int direction);
// The "Copy Fill" dialog (its four buttons call copyFill).
void showCopyFillDialog(MetaModelView& view);
// Adds the absolute change (remembered for the run) to the selection after
// the knob dialog's OK; limits ± (maximum - minimum).
void absoluteChange(MetaModelView& view);
double rememberedAbsoluteChange();
void setRememberedAbsoluteChange(double value);

// The process-wide switch that makes locked sites refuse edits.
bool siteLockingEnabled();
void setSiteLockingEnabled(bool on);

// The shared items, after the view's base items: quick keys, edit, the
// default value (for a definition item whose definition offers defaults;
// enabled when the item has default data), assign state, the display items
// (`display`), select, selection tools, lock sites, modify, interpolation,
// and the fuel items for a fuel map.
void addObjectViewMenuItems(MetaModelView& view, gui::wx::MenuPopup& menu,
                            const std::function<void(gui::wx::MenuPopup&)>& display);

} // namespace korr
