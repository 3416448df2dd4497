/*
 * Shows and edits an object's values as a grid with up to two axes, held as three areas (X axis, Y
 * axis, values) that share one scroll position. Cell texts and values come from a proxy that
 * presents the model in the display orientation, so a shown row and column must be mapped back
 * before they serve as the object's own site. Most changes only raise a flag: the animation tick
 * turns a repaint flag into a paint, and a deferred call, or the paint itself, carries out a
 * pending layout. Keys, mouse and follow samples act on the areas' selections, and notifySelection
 * tells the listeners about the values. setOrientation rebuilds geometry, axis lookups and
 * follower from the model, and fitFont works from the cell sizes of the last layout.
 */
#include "app/grids/MetaGrid2.h"

#include "app/calmodel/IMetaObjectModel.h"
#include "app/calmodel/ISession.h"
#include "app/calmodel/MetaObjectModelProxy.h"
#include "app/calmodel/ModelIdentity.h"
#include "app/calmodel/ModelManager.h"
#include "app/calmodel/ViewRange.h"
#include "app/grids/CellPainting.h"
#include "app/object_views/EditGroup.h"
#include "app/object_views/MetaClipboardData.h"
#include "app/object_views/SetValuePopupWindow.h"
#include "app/object_views/SiteEditing.h"
#include "app/settings/UserSettings.h"
#include "app/value_editors/ComTypeEditor.h"
#include "core/foundation/archive/Archive.h"
#include "ecu/definition/Region.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ComType.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/graphics/PresetGradients.h"
#include "gui/graphics/SmartGradient.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/TextEdit.h"
#include "gui/widgets/WindowFactory.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <wx/clipbrd.h>
#include <wx/dcbuffer.h>
#include <wx/settings.h>

namespace korr {

namespace cp = cell_painting;
namespace gw = gui::wx;

namespace {

// wxWANTS_CHARS lets the panel receive the arrow, Tab and Enter keys that a surrounding dialog
// would otherwise use for moving between controls.
constexpr long kGridStyle = wxBORDER_NONE | wxWANTS_CHARS;

wxColour toWx(const cp::Colour& c)
{
    return wxColour(c.red, c.green, c.blue, c.alpha);
}

cp::Colour fromWx(const wxColour& c)
{
    return cp::Colour::fromWxColour(c);
}

// The theme's colour of a preferences key, else the fallback (no colour
// tables installed: tests and tools).
wxColour lookupColour(const wchar_t* key, const wxColour& fallback)
{
    gw::SmartColour colour;
    if (colour.parse(String(key)) && colour.isSet())
        return gw::toColour(colour);
    return fallback;
}

// The value gradient of the preferences ("Preferences/MapGrid" for maps,
// "Preferences/TableGrid" for tables), else the preset the preferences
// default to.
gw::Gradient valueGradient(bool table)
{
    gw::SmartGradient gradient;
    if (gradient.parse(table ? "Preferences/TableGrid" : "Preferences/MapGrid") && gradient.isSet())
        return gradient.value();
    gw::addPresetGradients();
    gradient.parse("Predefined/LightHueShift");
    return gradient.value();
}

wxRect toRect(const GridRect& r)
{
    return wxRect(r.x, r.y, r.width, r.height);
}

} // namespace

// Connects the grid to everything that can make it repaint: theme colours, gradients, settings and
// the shared animation timer. What is registered here by pointer or connection is undone in the
// destructor.
MetaGrid2::MetaGrid2(wxWindow* parent) : gw::Panel(parent, "MetaGrid2", kGridStyle)
{
    // wxAutoBufferedPaintDC in onPaint needs this style; it also stops the system from erasing the
    // background first, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    for (int i = 0; i < ThemeColourCount; ++i) {
        // The colour is parsed before the observer is added, so loading the initial keys does not
        // call back into a half-built grid.
        colours_[std::size_t(i)].parse(String(themeColourKey(ThemeColour(i))));
        colours_[std::size_t(i)].addObserver(this);
    }
    valueGradient_.addObserver(this);
    axisGradient_.addObserver(this);
    if (parent)
        SetFont(parent->GetFont());
    // fontSize_ is the size asked for and appliedFontSize_ the one in use. They start equal and
    // part when the automatic fit or the smallest allowed size steps in.
    fontSize_ = appliedFontSize_ = GetFont().GetFractionalPointSize();
    grids_[XAxis].kind = 0;
    grids_[YAxis].kind = 1;
    grids_[Values].kind = 255;
    // onKeyDown hands keys to the dispatcher, which drives the grid through this delegate pointer.
    // stepValue reads the two step sizes back from it.
    dispatcher_.setDelegate(this);
    dispatcher_.setStep(1.0);
    dispatcher_.setLargeStep(16.0);
    dispatcher_.setScaled(false);
    softIntensity_ = UserSettings::instance().options().gridSelectionOpacity;
    // The panel's paint handler calls onPaint.
    Bind(wxEVT_SIZE, &MetaGrid2::onSize, this);
    Bind(wxEVT_KEY_DOWN, &MetaGrid2::onKeyDown, this);
    Bind(wxEVT_CHAR_HOOK, &MetaGrid2::onCharHook, this);
    Bind(wxEVT_LEFT_DOWN, &MetaGrid2::onMouse, this);
    Bind(wxEVT_LEFT_UP, &MetaGrid2::onMouse, this);
    Bind(wxEVT_MOTION, &MetaGrid2::onMouse, this);
    Bind(wxEVT_MOUSEWHEEL, &MetaGrid2::onMouse, this);
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& event) {
        // The values' current cell, else the X axis's, else the Y axis's.
        // (An axis area's current cell: its cursor, else its first site.)
        for (const Area area : {Values, XAxis, YAxis}) {
            const SiteSelection& selection = grids_[area].selection;
            ModelIndex at = selection.cursor();
            if (!at.isValid() && area != Values && !selection.isEmpty())
                at = selection.at(0);
            // The loop stops at the first area with a usable cell, so one double click opens at
            // most one editor. The event is skipped in either case.
            if (at.isValid()) {
                createEditor(area, at.row(), at.column());
                break;
            }
        }
        event.Skip();
    });
    // wxWidgets requires a window that captures the mouse to handle losing it. No button-up will
    // follow, so the drag state is dropped here; otherwise the next motion would carry on a drag
    // that has ended.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) {
        captured_ = dragSelecting_ = draggingHorizontal_ = draggingVertical_ = false;
        anchorRow_ = anchorColumn_ = -1;
    });
    Bind(gw::KORR_EVT_SETTINGS_CHANGED, &MetaGrid2::onSettingsChanged, this);
    // There may be no shared timer. Then no tick arrives, and repaints come from system paints,
    // from drags in progress and from direct Refresh calls.
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        tickConnection_ = timer->connect([this] { onTick(); });
}

// Detaches the grid from everything that outlives this body, since a late callback would run on
// members already destroyed.
MetaGrid2::~MetaGrid2()
{
    // The colours and gradients go after this body: none may call back.
    for (gw::SmartColour& colour : colours_)
        colour.removeObserver(this);
    valueGradient_.removeObserver(this);
    axisGradient_.removeObserver(this);
    // wxWidgets keeps a stack of capturing windows, so a window must not be destroyed while it
    // still holds the mouse.
    if (HasCapture())
        ReleaseMouse();
    if (gw::AnimTimer* timer = gw::AnimTimer::shared())
        timer->tick.disconnect(tickConnection_);
    follower_.unsubscribe();
    if (IMetaObjectModel* model = model_.get())
        model->changed.disconnect(modelConnection_);
}

// ---- Attributes -------------------------------------------------------------

void MetaGrid2::setObjectModel(IMetaObjectModel* model)
{
    if (IMetaObjectModel* old = model_.get())
        old->changed.disconnect(modelConnection_);
    model_ = model;
    if (model)
        modelConnection_ = model->changed.connect(
            [this](const ModelSelection&, const Model*) { markForRepaint(); });
    onModelChanged();
}

IMetaObjectModel* MetaGrid2::objectModel() const
{
    return model_.get();
}

// Lays out at once so that callers see valid sizes on return, then requests a second layout. That
// one runs after the proxy has refreshed its values below, and so measures the new texts.
void MetaGrid2::onModelChanged()
{
    setOrientation(orientation_);
    layoutNow();
    requestLayout();
    if (proxy_)
        proxy_->refreshValues();
}

// Rebuilds the three areas for a set of display flags. Bit 0 swaps the axes, bit 1 mirrors the
// columns and bit 2 mirrors the rows; other bits are masked away. It also serves as the general
// reset after a model change, called with the current flags.
void MetaGrid2::setOrientation(int flags)
{
    orientation_ = flags & 7;
    // Both axis areas start out empty, with no rows or columns. An axis the object lacks simply
    // stays that way, which is what hasAxis tests.
    grids_[XAxis] = DrawnArea{};
    grids_[XAxis].kind = 0;
    grids_[YAxis] = DrawnArea{};
    grids_[YAxis].kind = 1;
    IMetaObjectModel* model = model_.get();
    // Without a model the values area shrinks to nothing and the follower is detached, so no
    // samples are matched against an object that is gone.
    if (!model) {
        grids_[Values].geometry.rows = grids_[Values].geometry.columns = 0;
        grids_[Values].selection.resize(0, 0);
        follower_.attach(nullptr, this);
        return;
    }
    if (!proxy_)
        proxy_ = std::make_unique<MetaObjectModelProxy>();
    // The proxy takes the source before its counts are read, since rowCount and columnCount depend
    // on the orientation: a source of 16 columns and 8 rows shows as 8 columns and 16 rows once
    // the axes are swapped.
    proxy_->setSource(model, std::uint32_t(orientation_));
    // The counts are held at zero or above because they are cast to unsigned below, where -1 would
    // become over four billion rows.
    const int rows = std::max(proxy_->rowCount(), 0);
    const int columns = std::max(proxy_->columnCount(), 0);
    grids_[Values].geometry.rows = std::uint32_t(rows);
    grids_[Values].geometry.columns = std::uint32_t(columns);
    // The selection is resized only when the size really changes, so the user's selection survives
    // a refresh of the same object. Note that resize takes columns first, then rows.
    if (grids_[Values].selection.rows() != std::uint32_t(rows) ||
        grids_[Values].selection.columns() != std::uint32_t(columns))
        grids_[Values].selection.resize(std::uint32_t(columns), std::uint32_t(rows));
    // The object axis shown along the top. With bit 0 set it is axis 1 and the left side shows
    // axis 0, so the left axis number is always 1 minus this one.
    const int xAxisNumber = orientation_ & 1;
    xLookup_ = AxisLookup(model, xAxisNumber);
    yLookup_ = AxisLookup(model, 1 - xAxisNumber);
    const int dimensions = model->getDimensionCount();
    // With one dimension and the axes swapped, xAxisNumber is 1 and 1 > 1 fails, so there is no X
    // area; the Y test below reads 1 > 0 and the single axis runs down the left side.
    if (dimensions > xAxisNumber && model->getAxis(xAxisNumber)) {
        grids_[XAxis].geometry.rows = 1;
        grids_[XAxis].geometry.columns = std::uint32_t(columns);
        grids_[XAxis].selection.resize(std::uint32_t(columns), 1);
    }
    if (dimensions > 1 - xAxisNumber && model->getAxis(1 - xAxisNumber)) {
        grids_[YAxis].geometry.rows = std::uint32_t(rows);
        grids_[YAxis].geometry.columns = 1;
        grids_[YAxis].selection.resize(1, std::uint32_t(rows));
    }
    trails_.setAxisLookups(model);
    // Trails are kept in the object's own sites, hence the model's counts and not the proxy's.
    // drawArea maps each shown cell back to its source before asking for its trail.
    trails_.setSize(model->columnCount(), model->rowCount());
    follower_.attach(model, this);
    fitPending_ = true;
    requestLayout();
    markForRepaint();
}

// An area counts as an axis only with both rows and columns, so an axis over an empty value grid
// is treated as absent.
bool MetaGrid2::hasAxis(Area area) const
{
    return grids_[area].geometry.rows > 0 && grids_[area].geometry.columns > 0;
}

// Remembers the wanted size and, with automatic sizing off, applies it. With automatic sizing on
// it is only stored, and becomes effective when setAutoFontSize(false) calls back here.
void MetaGrid2::setFontSize(double size)
{
    fontSize_ = size;
    if (!autoFontSize_) {
        // The user's smallest point size wins over the request: asking for 6 with a minimum of 8
        // applies 8, while fontSize_ keeps the 6.
        appliedFontSize_ = std::max(size, UserSettings::instance().fontMinPtSize());
        wxFont font = GetFont();
        font.SetFractionalPointSize(appliedFontSize_);
        SetFont(font);
    }
    requestLayout();
}

// The smallest size also decides the cell size in layoutNow when automatic sizing is on, so both a
// new fit and a new layout are needed.
void MetaGrid2::setMinFontSize(double size)
{
    minFontSize_ = size;
    fitPending_ = true;
    requestLayout();
}

void MetaGrid2::setMaxFontSize(double size)
{
    maxFontSize_ = size;
    fitPending_ = true;
    requestLayout();
}

// Switching off returns to the size last given to setFontSize. Switching on leaves the current
// font in place until the requested layout ends in fitFont.
void MetaGrid2::setAutoFontSize(bool on)
{
    autoFontSize_ = on;
    if (!on)
        setFontSize(fontSize_);
    else {
        fitPending_ = true;
        requestLayout();
    }
}

void MetaGrid2::setStretchAxes(bool on)
{
    if (stretchAxes_ == on)
        return;
    stretchAxes_ = on;
    fitPending_ = true;
    requestLayout();
}

void MetaGrid2::setMinCellWidth(int width)
{
    minCellWidth_ = width;
    requestLayout();
}

void MetaGrid2::setMinCellHeight(int height)
{
    minCellHeight_ = height;
    requestLayout();
}

void MetaGrid2::setMaxCellWidth(int width)
{
    maxCellWidth_ = width;
    requestLayout();
}

void MetaGrid2::setMaxCellHeight(int height)
{
    maxCellHeight_ = height;
    requestLayout();
}

void MetaGrid2::setTextAlign(UserTextAlign align)
{
    textAlign_ = align;
    markForRepaint();
}

// Resolves a mode to yes or no: two modes answer for themselves and the others defer to the user's
// settings.
bool textContrastApplies(TextContrastMode mode)
{
    switch (mode) {
    case TextContrastMode::Auto:
        return true;
    case TextContrastMode::Disabled:
        return false;
    default:
        return UserSettings::instance().options().textContrastAuto;
    }
}

bool MetaGrid2::textContrastOn() const
{
    return textContrastApplies(contrastMode_);
}

// Compares the resolved answers, not the modes, so moving from an explicit mode to a default that
// means the same costs no repaint.
void MetaGrid2::setTextContrastMode(TextContrastMode mode)
{
    const bool before = textContrastOn();
    contrastMode_ = mode;
    if (before != textContrastOn())
        markForRepaint();
}

bool MetaGrid2::positionBoxShown() const
{
    return positionBoxMode_ != PositionBoxMode::Hide;
}

void MetaGrid2::setPositionBoxMode(PositionBoxMode mode)
{
    const bool before = positionBoxShown();
    positionBoxMode_ = mode;
    if (before != positionBoxShown())
        markForRepaint();
}

void MetaGrid2::setColourMode(int mode)
{
    colourMode_ = mode;
    markForRepaint();
}

// Mode 0 means that this grid has no choice of its own and takes the one from the settings.
int MetaGrid2::effectiveColourMode() const
{
    return colourMode_ != 0 ? colourMode_ : UserSettings::instance().options().gridColourMode;
}

// More decimals make longer texts, so a layout is requested. measureLongestText then notices the
// changed text and asks for a new font fit.
void MetaGrid2::setDecimalPlaces(int places)
{
    if (proxy_ && proxy_->decimalPlaces() != places)
        proxy_->setDecimalPlaces(places);
    requestLayout();
}

int MetaGrid2::decimalPlaces() const
{
    return proxy_ ? proxy_->decimalPlaces() : -1;
}

// The weights are recomputed before anyone is notified, because a listener may read them straight
// away and drawArea tints cells by them.
void MetaGrid2::setSoftSelectionRange(double sigma)
{
    grids_[Values].selection.setSoftRange(sigma);
    grids_[Values].selection.updateWeights();
    notifySelection();
    markForRepaint();
}

void MetaGrid2::setScalingMode(int mode)
{
    if (proxy_)
        proxy_->setScalingMode(ScalingMode(mode));
    markForRepaint();
}

double MetaGrid2::softSelectionRange() const
{
    return grids_[Values].selection.softRange();
}

// ---- Layout -----------------------------------------------------------------

GridSize MetaGrid2::measure(const String& text, double pointSize) const
{
    wxFont font = GetFont();
    font.SetFractionalPointSize(std::max(pointSize, 1.0));
    font.SetWeight(wxFONTWEIGHT_BOLD);
    // wxClientDC takes a non-const window; measuring changes nothing in the grid.
    wxClientDC dc(const_cast<MetaGrid2*>(this));
    dc.SetFont(font);
    // An empty text is measured as three digits, so a grid without values still gets cells of a
    // usable size.
    const wxSize size = dc.GetTextExtent(text.empty() ? String("888") : text);
    return GridSize{size.x, size.y};
}

// Finds the text that decides the cell size, from the widest value text and all axis texts. Axis
// texts are compared by character count, not pixels, and on a tie the earlier one stays.
void MetaGrid2::measureLongestText()
{
    String longest;
    if (proxy_) {
        longest = proxy_->getWidestText(proxy_->decimalPlaces());
        for (int axis = 0; axis < 2; ++axis) {
            const Area area = axis == 0 ? XAxis : YAxis;
            if (!hasAxis(area))
                continue;
            const int count =
                int(axis == 0 ? grids_[area].geometry.columns : grids_[area].geometry.rows);
            for (int i = 0; i < count; ++i) {
                const String text = proxy_->getAxisValueText(axis, i, -1);
                if (text.length() > longest.length())
                    longest = text;
            }
        }
    }
    // The font is fitted again only when the longest text changes. This also ends the cycle in
    // which fitFont requests a layout and that layout calls fitFont.
    if (longest != longestText_) {
        longestText_ = longest;
        fitPending_ = true;
    }
}

// Measures the texts, computes the arrangement, hands it to the three areas and fits the font, in
// that order, as each step reads the one before. A call already queued by requestLayout is not
// cancelled; it just lays out once more.
void MetaGrid2::layoutNow()
{
    layoutPending_ = false;
    measureLongestText();
    const wxSize client = GetClientSize();
    // Measured only while still zero, so the automatic font fit does not make the title strips
    // grow along with the cells. A character height of 16 gives 16 * 3 / 2 = 24 pixels.
    if (titleThickness_ == 0) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        titleThickness_ = dc.GetCharHeight() * 3 / 2;
    }
    MetaGridLayoutInput in;
    in.clientWidth = client.x;
    in.clientHeight = client.y;
    in.hasXAxis = hasAxis(XAxis);
    in.hasYAxis = hasAxis(YAxis);
    in.valueRows = grids_[Values].geometry.rows;
    in.valueColumns = grids_[Values].geometry.columns;
    in.dpiPercent = gw::dpiPercent(this);
    in.titleThickness = titleThickness_;
    in.minCellWidth = minCellWidth_;
    in.minCellHeight = minCellHeight_;
    in.maxCellWidth = maxCellWidth_;
    in.maxCellHeight = maxCellHeight_;
    in.stretchAxes = stretchAxes_;
    // With automatic sizing the cells are laid out for the smallest font, and fitFont then
    // enlarges the text into whatever room they were given. Using the applied size here would make
    // cells and font push each other up.
    const double measuring = autoFontSize_ ? minFontSize_ : fontSize_;
    in.text = measure(longestText_, measuring);
    // The second measurement is passed only when the applied font is larger than the measuring
    // one; otherwise textAtFontSize keeps its default.
    if (appliedFontSize_ > measuring)
        in.textAtFontSize = measure(longestText_, appliedFontSize_);
    layout_ = layoutMetaGrid(in);
    // The X axis shares the column width with the values and the Y axis the row height, so
    // breakpoints line up with their cells; only the other dimension is the axis's own. Clamping
    // comes after updateContent because the scroll limit depends on the content size.
    const auto place = [&](Area area, const GridRect& viewport) {
        MetaModelGridGeometry& g = grids_[area].geometry;
        g.cellWidth = area == YAxis ? layout_.axisCellWidth : layout_.cellWidth;
        g.cellHeight = area == XAxis ? layout_.axisCellHeight : layout_.cellHeight;
        g.viewport = viewport;
        g.updateContent();
        g.clampScroll();
    };
    place(Values, layout_.values);
    place(XAxis, layout_.xAxis);
    place(YAxis, layout_.yAxis);
    syncScroll(Values);
    // An open editor is a child window and does not move with the drawing, so it is placed over
    // its cell again. Deflating by one pixel matches createEditor and leaves the cell's border
    // visible.
    if (wxWindow* editor = editor_.get()) {
        const GridRect cell = grids_[editArea_].geometry.cellRect(editRow_, editColumn_);
        editor->SetSize(wxRect(cell.x, cell.y, cell.width, cell.height).Deflate(1));
    }
    // Listeners hear only of real changes. A parent that reacts with a new layout and resizes the
    // grid would otherwise be called again for every resize.
    if (!(layout_.virtualSize == virtualSize_)) {
        virtualSize_ = layout_.virtualSize;
        // The window keeps the best size it was last asked for.
        InvalidateBestSize();
        virtualSizeChanged.emit();
    }
    fitFont();
}

// Collects any number of requests into one layout after the current event. The flag stays set
// until layoutNow runs, so draw and DoGetBestSize can tell that the geometry is out of date and
// lay out early.
void MetaGrid2::requestLayout()
{
    if (layoutPending_)
        return;
    layoutPending_ = true;
    // The queued call checks this pointer before using the grid, which may be destroyed between
    // the request and the call.
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    CallAfter([this, alive] {
        if (alive)
            layoutNow();
    });
}

// Picks the font size for the longest text in the current cell size, between the minimum and
// maximum sizes. It does nothing unless a fit is pending, so it can be called freely after any
// layout.
void MetaGrid2::fitFont()
{
    if (!autoFontSize_ || !fitPending_ || !proxy_)
        return;
    fitPending_ = false;
    const double floor = UserSettings::instance().fontMinPtSize();
    // The search starts at the larger of the grid's minimum and the user's: a minimum of 6 with a
    // user limit of 8 starts at 8.
    const double start = std::max(minFontSize_, floor);
    const double size =
        fitFontSize(start, minFontSize_, maxFontSize_, layout_.cellWidth, layout_.cellHeight,
                    [this](double points) { return measure(longestText_, points); });
    const double before = appliedFontSize_;
    appliedFontSize_ = std::max(size, floor);
    wxFont font = GetFont();
    font.SetFractionalPointSize(appliedFontSize_);
    SetFont(font);
    // Axes that keep their smallest cell take the new text size once more.
    if (!stretchAxes_ && appliedFontSize_ != before)
        requestLayout();
    markForRepaint();
}

// Following runs only while the grid is enabled. Trail samples already received are cleared on
// either change, so no old ones are carried over into the new state.
bool MetaGrid2::Enable(bool enable)
{
    const bool changed = gw::Panel::Enable(enable);
    if (enable)
        follower_.subscribe();
    else
        follower_.unsubscribe();
    trails_.showDialogWithView(enable);
    trails_.clearReceived();
    markForRepaint();
    return changed;
}

wxSize MetaGrid2::DoGetBestSize() const
{
    // Asked before its first layout (a page docking the view), the grid
    // lays out first: its cells' size is known only then.
    if (layoutPending_ || (proxy_ && virtualSize_.width == 0))
        const_cast<MetaGrid2*>(this)->layoutNow();
    return wxSize(virtualSize_.width, virtualSize_.height);
}

// Keeps the areas scrolled together. The area that moved passes its offset to the values, which
// clamp it, and the result goes back to both axes; an axis therefore cannot end up scrolled
// further than the values allow.
void MetaGrid2::syncScroll(Area from)
{
    MetaModelGridGeometry& values = grids_[Values].geometry;
    if (from == XAxis)
        values.scrollX = grids_[XAxis].geometry.scrollX;
    if (from == YAxis)
        values.scrollY = grids_[YAxis].geometry.scrollY;
    values.clampScroll();
    grids_[XAxis].geometry.scrollX = values.scrollX;
    grids_[YAxis].geometry.scrollY = values.scrollY;
}

// ---- Repaints ---------------------------------------------------------------

void MetaGrid2::refreshView()
{
    if (proxy_)
        proxy_->refreshValues();
    fitPending_ = true;
    fitFont();
    markForRepaint();
}

// Notes that a paint is due and leaves it to the next tick, so a burst of changes costs one paint.
// During a drag with the button held, the window is refreshed at once so that the selection keeps
// up with the pointer.
void MetaGrid2::markForRepaint()
{
    repaintNeeded_ = true;
    if (captured_ && wxGetMouseState().LeftIsDown())
        Refresh(false);
}

void MetaGrid2::onTick()
{
    // Ticks also drive scrolling during a drag, because a pointer held still sends no motion
    // events.
    if (dragSelecting_)
        autoScrollStep();
    if (!repaintNeeded())
        return;
    // The flag stays set while the window is hidden, so the change is painted on the first tick
    // after it is shown again.
    if (!IsShownOnScreen())
        return;
    Refresh(false);
}

// The user's smallest point size may have changed, so the font is fitted again. The event is
// skipped on so that other handlers see it too.
void MetaGrid2::onSettingsChanged(gw::SettingsChangedEvent& event)
{
    repaintNeeded_ = pointMoved_ = true;
    fitPending_ = true;
    fitFont();
    const double intensity = UserSettings::instance().options().gridSelectionOpacity;
    if (intensity != softIntensity_)
        softIntensity_ = intensity;
    event.Skip();
}

void MetaGrid2::onSize(wxSizeEvent& event)
{
    layoutNow();
    markForRepaint();
    event.Skip();
}

void MetaGrid2::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    draw(dc);
}

// ---- Drawing ----------------------------------------------------------------

String MetaGrid2::cellText(Area area, int row, int column, std::uint8_t* state) const
{
    if (state)
        *state = 0;
    if (!proxy_)
        return String();
    if (area == XAxis)
        return proxy_->getAxisValueText(0, column, -1);
    if (area == YAxis)
        return proxy_->getAxisValueText(1, row, -1);
    // The mask replaces the text before the proxy is asked, but the cell's background is still
    // coloured from its value in drawArea.
    if (hideValues_)
        return String("*");
    const ModelIndex index = proxy_->makeIndex(row, column);
    int textState = 0;
    const String text = proxy_->cellText(index, textState);
    if (state)
        *state = proxy_->getCachedValueState(index);
    return text;
}

// Tells whether the values must be masked for the object's address. Objects without an address,
// and an Ecu whose status and state do not match the test below, are never masked; otherwise the
// definition's regions and its unsecured pages decide.
bool MetaGrid2::valuesHidden() const
{
    IMetaObjectModel* model = model_.get();
    vellora::Ecu* ecu = model ? model->getEcu() : nullptr;
    vellora::MetaObject* object = model ? model->getObject() : nullptr;
    vellora::EcuObject* item = object ? object->asEcuObject() : nullptr;
    vellora::Vdf* vdf = ecu ? ecu->vdf() : nullptr;
    if (!item || !vdf || !item->address().hasAddress())
        return false;
    const vellora::CommsApi& comms = ecu->commsApi();
    const std::uint32_t status = comms.statusWord();
    const int state = int(comms.state());
    if (!(status & 1u) || state != 1)
        return false;
    std::vector<cp::MemorySpan> regions;
    for (int i = 0; i < vdf->regionCount(); ++i)
        if (const vellora::Region* region = vdf->regionAt(i))
            regions.push_back({region->start(), std::uint64_t(region->start()) + region->size()});
    std::vector<cp::MemorySpan> pages;
    for (const vellora::EcuDataRef& page : vdf->unsecurePages())
        pages.push_back({page.address, page.end()});
    return cp::hidesSecuredCells(status, state, item->address().address, regions, pages);
}

// Paints the whole grid. Whether values are hidden is decided once per paint, so all cells of one
// picture agree. The repaint flags are cleared only at the end, which also absorbs any that the
// layout or the font fit raised on the way.
void MetaGrid2::draw(wxDC& dc)
{
    ++paintCount_;
    hideValues_ = valuesHidden();
    if (layoutPending_)
        layoutNow();
    const wxColour line = themeColour(LineColour, *wxBLACK);
    // Clearing in the line colour is what produces the grid lines: the areas paint their cells
    // over it, and the gaps between them stay visible.
    dc.SetBackground(wxBrush(line));
    dc.Clear();
    if (proxy_) {
        drawCorner(dc);
        drawTitles(dc);
        drawArea(dc, XAxis);
        drawArea(dc, YAxis);
        drawArea(dc, Values);
        drawPositionBox(dc);
    }
    repaintNeeded_ = pointMoved_ = false;
}

// Paints the corner between the titles and axes: the value units beside the X title and the button
// for the 3D view.
void MetaGrid2::drawCorner(wxDC& dc)
{
    const wxColour background =
        themeColour(AxisBackground, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxRect corner = toRect(layout_.corner);
    if (corner.IsEmpty())
        return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(corner);
    const wxColour text = IsEnabled() ? toWx(cp::contrastingText(fromWx(background)))
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    dc.SetTextForeground(text);
    dc.SetFont(GetFont());
    const int half = dc.GetCharHeight() / 2;
    if (hasAxis(XAxis) && layout_.xTitle.height > 0) {
        const String units = model_ ? model_->getAxisUnitText(-1) : String();
        const wxSize extent = dc.GetTextExtent(units);
        dc.DrawText(units, corner.x + half,
                    layout_.xTitle.y + (layout_.xTitle.height - extent.y) / 2);
    }
    const wxRect button = toRect(layout_.button3D);
    if (button.IsEmpty())
        return;
    // The pressed look needs the pointer still on the button. If it is dragged off, the face
    // returns to normal, in step with releaseAt, which then fires nothing.
    const wxColour face = button3DPressed_ && button3DHot_
                              ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)
                          : button3DHot_ ? wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)
                                         : wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBrush(wxBrush(face));
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawRectangle(button);
    dc.SetTextForeground(toWx(cp::contrastingText(fromWx(face))));
    const wxSize extent = dc.GetTextExtent("3D");
    // The icon and the text side by side, half a character apart, centred
    // as a pair; the text alone where the icon does not fit.
    const wxBitmap& icon = icon3D();
    const wxSize iconSize =
        icon.IsOk() ? wxSize(int(icon.GetLogicalWidth()), int(icon.GetLogicalHeight())) : wxSize();
    const int pair = iconSize.x + half + extent.x;
    // One pixel is kept free on each side. With a 60 pixel button, a 16 pixel icon, an 8 pixel gap
    // and a 20 pixel text, the pair is 44, within 58, so it starts 8 pixels in and the text
    // follows at 32.
    const bool withIcon =
        icon.IsOk() && iconSize.y <= button.height - 2 && pair <= button.width - 2;
    int x = button.x + (button.width - (withIcon ? pair : extent.x)) / 2;
    if (withIcon) {
        dc.DrawBitmap(icon, x, button.y + (button.height - iconSize.y) / 2, true);
        x += iconSize.x + half;
    }
    dc.DrawText("3D", x, button.y + (button.height - extent.y) / 2);
    // The corner has no cell to highlight, so keyboard focus on it is shown by this dotted frame.
    if (cornerFocus_) {
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.SetPen(wxPen(text, 1, wxPENSTYLE_DOT));
        dc.DrawRectangle(wxRect(button).Deflate(2));
    }
}

const wchar_t* MetaGrid2::themeColourKey(ThemeColour which)
{
    // The order must follow the ThemeColour enumeration, which serves as the index here and into
    // colours_. A value out of range gets the first key instead of reading past the table.
    static const wchar_t* const kColourKeys[ThemeColourCount] = {
        L"Preferences/GridLockColour",
        L"Preferences/GridCursorColour",
        L"Preferences/GridCursorOutlineColour",
        L"Preferences/GridAxisBackground",
        L"Preferences/GridAxisText",
        L"Preferences/GridAxisGaugeBackground",
        L"Preferences/GridLineColour",
        L"Preferences/GridSolidBgColour"};
    const int i = int(which);
    return i >= 0 && i < ThemeColourCount ? kColourKeys[i] : kColourKeys[0];
}

wxColour MetaGrid2::themeColour(ThemeColour which, const wxColour& fallback) const
{
    const gw::SmartColour& colour = colours_[std::size_t(which)];
    return colour.isSet() ? gw::toColour(colour) : fallback;
}

// Null puts the gradient back to unset, and currentGradient then falls back to the preferences.
// setAxisGradient works the same way.
void MetaGrid2::setValueGradient(gw::IGradientSource* source)
{
    valueGradient_.setSource(source ? source : gw::GradientTraits::unset());
    markForRepaint();
}

void MetaGrid2::setAxisGradient(gw::IGradientSource* source)
{
    axisGradient_.setSource(source ? source : gw::GradientTraits::unset());
    markForRepaint();
}

void MetaGrid2::onColourChanged(gw::IColourSource* source)
{
    gw::Panel::onColourChanged(source);
    markForRepaint();
}

void MetaGrid2::onGradientChanged(gw::IGradientSource*)
{
    markForRepaint();
}

void MetaGrid2::onGradientSourceReplaced(gw::IGradientSource*, gw::IGradientSource*)
{
    // The grid's gradients follow their own sources; a replaced source
    // reaches them, not the grid.
    markForRepaint();
}

// Chooses the gradient for the values or the axes: the grid's own if set, else the one from the
// preferences, where objects of fewer than two dimensions use the table keys. Values always get
// one; for axes it can return false and leave the argument untouched, and the caller then uses the
// plain axis background.
bool MetaGrid2::currentGradient(bool axes, gw::Gradient& gradient) const
{
    const bool table = proxy_ && proxy_->getDimensionCount() < 2;
    if (!axes) {
        gradient = valueGradient_.isSet() ? valueGradient_.value() : korr::valueGradient(table);
        return true;
    }
    if (axisGradient_.isSet()) {
        gradient = axisGradient_.value();
        return true;
    }
    gw::SmartGradient preference;
    if (preference.parse(table ? "Preferences/TableGridAxis" : "Preferences/MapGridAxis") &&
        preference.isSet()) {
        gradient = preference.value();
        return true;
    }
    return false;
}

// Finds the object axis and breakpoint behind a shown axis cell. The proxy only maps from source
// to display, so every source breakpoint is tried until one lands on the wanted cell. The outputs
// are written only on success.
bool MetaGrid2::axisSource(int axis, int index, int& sourceAxis, int& sourceIndex) const
{
    if (!proxy_ || !model_)
        return false;
    for (int a = 0; a < 2; ++a) {
        vellora::MetaObject* object = model_->getAxis(a);
        if (!object)
            continue;
        const int count = object->siteCount(model_->getEcu());
        for (int i = 0; i < count; ++i)
            if (proxy_->mapAxisFromSource(a, i) == std::pair<int, int>(axis, index)) {
                sourceAxis = a;
                sourceIndex = i;
                return true;
            }
    }
    return false;
}

const wxBitmap& MetaGrid2::icon3D()
{
    if (!icon3DLoaded_) {
        // Set before loading, so a missing image is tried once and not at every paint.
        icon3DLoaded_ = true;
        try {
            icon3D_ = gw::loadIcon("map-graph.png");
        } catch (const Exception&) {
            // A program without the image shows the text alone.
        }
    }
    const int percent = gw::dpiPercent(this);
    // The bitmap is rendered again only when the display scale changes, for example when the
    // window moves to another monitor. Without an image the returned bitmap stays invalid, which
    // drawCorner checks.
    if (!icon3D_.isEmpty() && percent != icon3DPercent_) {
        icon3DPercent_ = percent;
        icon3DBitmap_ = icon3D_.bitmap(percent);
    }
    return icon3DBitmap_;
}

// Paints the title strips of the axes that exist. A strip that is the only one also carries the
// value units at its far end; with two axes these are left to the corner.
void MetaGrid2::drawTitles(wxDC& dc)
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return;
    const wxColour background =
        themeColour(AxisBackground, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxColour text = IsEnabled() ? toWx(cp::contrastingText(fromWx(background)))
                                      : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.SetTextForeground(text);
    dc.SetFont(GetFont());
    const int half = dc.GetCharHeight() / 2;
    const String valueUnits = model->getAxisUnitText(-1);
    // Gives "name [units]", or the name alone when there are no units, so no empty brackets
    // appear.
    const auto titleOf = [&](int proxyAxis) {
        const String name = proxy_->getAxisName(proxyAxis);
        const String units = proxy_->getAxisUnitText(proxyAxis);
        return units.empty() ? name : name + " [" + units + "]";
    };
    if (hasAxis(XAxis)) {
        const wxRect strip = toRect(layout_.xTitle);
        dc.DrawRectangle(strip);
        const String title = titleOf(0);
        const wxSize extent = dc.GetTextExtent(title);
        dc.DrawText(title, strip.x + half, strip.y + (strip.height - extent.y) / 2);
        if (!hasAxis(YAxis) && !valueUnits.empty()) {
            const wxSize units = dc.GetTextExtent(valueUnits);
            dc.DrawText(valueUnits, strip.GetRight() - half - units.x,
                        strip.y + (strip.height - units.y) / 2);
        }
    }
    if (hasAxis(YAxis)) {
        const wxRect strip = toRect(layout_.yTitle);
        dc.DrawRectangle(strip);
        const String title = titleOf(1);
        const wxSize extent = dc.GetTextExtent(title);
        const bool inverted = (orientation_ & 4) != 0;
        // Rotated text is placed by the corner where it starts. At 90 degrees it runs upwards and
        // its lines extend to the right of x; at 270 it runs downwards and they extend to the
        // left, so x moves by the text height. In a strip 24 wide with text 16 high, the two
        // starts are 4 and 20 pixels in.
        const int x = strip.x + (strip.width - extent.y) / 2;
        if (inverted)
            dc.DrawRotatedText(title, x + extent.y, strip.y + half, 270.0 - 180.0 + 180.0);
        else
            dc.DrawRotatedText(title, x, strip.GetBottom() - half, 90.0);
        if (!hasAxis(XAxis) && !valueUnits.empty()) {
            const wxSize units = dc.GetTextExtent(valueUnits);
            // The text runs upwards from its start, so starting its own length further down makes
            // it end half a character below the top.
            dc.DrawRotatedText(valueUnits, x, strip.y + half + units.x, 90.0);
        }
    }
}

// Paints one area's visible cells: first the colour sources for the whole area, then for each cell
// the background, selection tint, text and frame, each over the one before. Areas without cells or
// room are left out.
void MetaGrid2::drawArea(wxDC& dc, Area area)
{
    const DrawnArea& grid = grids_[area];
    const MetaModelGridGeometry& g = grid.geometry;
    if (g.rows == 0 || g.columns == 0 || g.viewport.width <= 0 || g.viewport.height <= 0)
        return;
    const int dpi = gw::dpiPercent(this);
    const wxColour line = themeColour(LineColour, *wxBLACK);
    const wxColour axisBackground =
        themeColour(AxisBackground, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxColour solid =
        themeColour(SolidBackground, wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    const wxColour lock = themeColour(LockColour, *wxRED);
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const bool contrast = textContrastOn();
    const bool enabled = IsEnabled();
    const int mode = effectiveColourMode();
    const bool boldStates = true;
    gw::Gradient gradient;
    const bool gradientFill = currentGradient(area != Values, gradient);
    ViewRange* range = proxy_ ? &proxy_->getRange() : nullptr;
    double minimum = range ? range->minimum() : 0.0;
    double maximum = range ? range->maximum() : 0.0;
    // An axis's breakpoints, and their range as the axis's colour range.
    std::vector<double> breakpoints;
    // Axis cells are coloured by their breakpoint's place between the smallest and largest one.
    // With no axis gradient, or in mode 3, the list stays empty and the cells take the plain axis
    // background.
    if (area != Values && gradientFill && mode != 3) {
        const int axis = area == XAxis ? 0 : 1;
        const int count = int(area == XAxis ? g.columns : g.rows);
        // Breakpoints start as not-a-number, so one that cannot be read keeps its place in the
        // list without affecting the range.
        breakpoints.assign(std::size_t(std::max(count, 0)), std::nan(""));
        // Starting from an inverted infinite range lets the first finite breakpoint set both ends:
        // 500, 1000 and 6000 give 500 to 6000. If none is finite, both ends become 0.
        minimum = std::numeric_limits<double>::infinity();
        maximum = -minimum;
        for (int i = 0; i < count; ++i) {
            int sourceAxis = 0;
            int sourceIndex = 0;
            vellora::MetaObject* object = nullptr;
            if (axisSource(axis, i, sourceAxis, sourceIndex))
                object = model_->getAxis(sourceAxis);
            if (!object)
                continue;
            const double v = object->getReal(sourceIndex, model_->getEcu()).toDouble();
            breakpoints[std::size_t(i)] = v;
            if (std::isfinite(v)) {
                minimum = std::min(minimum, v);
                maximum = std::max(maximum, v);
            }
        }
        if (!std::isfinite(minimum) || !std::isfinite(maximum))
            minimum = maximum = 0.0;
    }
    // These two tables run in parallel and are indexed by the same stateColourIndex result, so an
    // entry added to one needs its partner in the other.
    static const wchar_t* const kStateKeys[8] = {
        L"Preferences/StateUnchanged", L"Preferences/StateCalibrated",
        L"Preferences/StateChanged",   L"Preferences/StateCalculated",
        L"Preferences/StatePasted",    L"Preferences/StateOptimized",
        L"Preferences/StateUndone",    L"Preferences/StateBad"};
    static const wxColour kStateFallback[8] = {wxColour(255, 255, 255), wxColour(0, 128, 255),
                                               wxColour(0, 160, 0),     wxColour(255, 200, 0),
                                               wxColour(112, 128, 144), wxColour(160, 0, 255),
                                               wxColour(255, 165, 0),   wxColour(255, 0, 0)};

    wxFont normal = GetFont();
    wxFont bold = normal;
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    bool boldSelected = false;
    dc.SetFont(normal);
    const wxRect viewport = toRect(g.viewport);
    dc.SetClippingRegion(viewport);
    const int margin = cp::textMargin(dpi);
    // Only cells touching the viewport are visited, so the cost of a paint depends on the window
    // and not on the size of the object.
    const int firstColumn = std::max(0, g.columnAt(g.viewport.x));
    const int lastColumn = g.columnAt(g.viewport.right() - 1);
    const int firstRow = std::max(0, g.rowAt(g.viewport.y));
    const int lastRow = g.rowAt(g.viewport.bottom() - 1);
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const GridRect cellBox = g.cellRect(r, c);
            if (!cellBox.intersects(g.viewport) || cellBox.width <= 0 || cellBox.height <= 0)
                continue;
            std::uint8_t state = 0;
            const bool editing =
                area == editArea_ && editor_.get() && r == editRow_ && c == editColumn_;
            // The cell under an open editor is left blank in the window colour, or its old text
            // would show around the editor's edges.
            const String text = editing ? String() : cellText(area, r, c, &state);
            cp::Colour background;
            std::optional<cp::Colour> textColour;
            std::optional<cp::Colour> mark;
            if (editing) {
                background = fromWx(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
            } else if (area != Values) {
                const int i = area == XAxis ? c : r;
                if (std::size_t(i) < breakpoints.size())
                    background = gradient.colourAt(
                        cp::gradientPosition(breakpoints[std::size_t(i)], minimum, maximum));
                else
                    background = fromWx(axisBackground);
            } else {
                const ModelIndex index = proxy_->makeIndex(r, c);
                const ModelIndex source = proxy_->mapToSource(index);
                const double value = proxy_->getScaled(index, nullptr).toDouble();
                const double t = cp::gradientPosition(value, minimum, maximum);
                const cp::Colour gradientColour = gradient.colourAt(t);
                const cp::Colour stateColour =
                    fromWx(lookupColour(kStateKeys[cp::stateColourIndex(state)],
                                        kStateFallback[cp::stateColourIndex(state)]));
                // Trails come before the colour modes: while they are shown, every cell with a
                // source is mixed from the plain background towards red, and the state and value
                // colours are not used. The trail is capped at 1 for the blend.
                if (trailsShown() && source.isValid()) {
                    const double trail =
                        std::min(1.0, trails_.trailValue(source.column(), source.row()));
                    background = cp::blend(fromWx(solid), cp::Colour{255, 0, 0, 255}, trail);
                } else if (mode == 3) {
                    background = fromWx(solid);
                    textColour = stateColour;
                } else if (mode == 5) {
                    background = gradientColour;
                    mark = stateColour;
                } else if (mode == 1) {
                    // "Solid": the plain background.
                    background = fromWx(solid);
                } else if (mode == 2) {
                    // "State": the cell in its state's colour.
                    background = stateColour;
                } else {
                    background = gradientColour;
                }
            }
            // A fully selected cell has weight 1, a softly selected one something between 0 and 1.
            // The tint is scaled by the user's opacity: weight 0.5 at opacity 0.6 mixes in 30
            // percent of the highlight colour.
            const double weight = grid.selection.weight(r, c);
            if (weight > 0.0)
                background = cp::blend(background, fromWx(highlight),
                                       std::min(1.0, weight * softIntensity_));
            // The text colour is chosen after the selection tint, so contrast is judged against
            // what is really behind the text. Contrast beats the state colour of mode 3, and a
            // disabled grid is grey whatever the mode.
            cp::Colour foreground = fromWx(line);
            if (contrast)
                foreground = cp::contrastingText(background);
            if (textColour && !contrast)
                foreground = *textColour;
            wxColour textWx =
                enabled ? toWx(foreground) : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT);
            const wxRect box = toRect(cellBox);
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(toWx(background)));
            dc.DrawRectangle(box);
            if (mark) {
                const auto points = cp::cornerMark(box.x, box.y, box.width, box.height);
                wxPoint triangle[3];
                for (int i = 0; i < 3; ++i)
                    triangle[i] = wxPoint(points[std::size_t(i)].x, points[std::size_t(i)].y);
                dc.SetBrush(wxBrush(toWx(*mark)));
                dc.DrawPolygon(3, triangle);
                dc.SetPen(wxPen(textWx));
                dc.DrawLine(triangle[0], triangle[1]);
            }
            const bool wantBold = area == Values && cp::isBoldState(state, boldStates);
            // The font is switched only when the weight changes between cells. This must come
            // before GetTextExtent, or the text would be aligned by the wrong width.
            if (wantBold != boldSelected) {
                dc.SetFont(wantBold ? bold : normal);
                boldSelected = wantBold;
            }
            const wxSize extent = dc.GetTextExtent(text);
            int x = box.x + margin;
            if (textAlign_ == UserTextAlign::Center)
                x = box.x + (box.width - extent.x) / 2;
            else if (textAlign_ == UserTextAlign::Right)
                x = box.GetRight() - margin - extent.x;
            const int y = box.y + (box.height - extent.y) / 2;
            dc.SetTextForeground(textWx);
            // Only a text too wide for its cell is clipped to it, which spares most cells the
            // change: a cell of 50 with margins of 3 takes up to 44 pixels.
            if (extent.x > box.width - 2 * margin) {
                // A new clipping region is intersected with the current one and can only shrink
                // it. It is therefore dropped first, both here and when the viewport's region is
                // restored.
                dc.DestroyClippingRegion();
                dc.SetClippingRegion(box.Intersect(viewport));
                dc.DrawText(text, x, y);
                dc.DestroyClippingRegion();
                dc.SetClippingRegion(viewport);
            } else {
                dc.DrawText(text, x, y);
            }
            dc.SetBrush(*wxTRANSPARENT_BRUSH);
            // The top bit of the state byte marks a locked cell, drawn with a coloured frame
            // around a black one. It takes precedence over the white frame of softly selected
            // cells.
            if (state & 0x80) {
                dc.SetPen(wxPen(lock));
                dc.DrawRectangle(box);
                dc.SetPen(*wxBLACK_PEN);
                dc.DrawRectangle(wxRect(box).Deflate(1));
            } else if (weight > 0.0 && weight < 1.0) {
                dc.SetPen(*wxWHITE_PEN);
                dc.DrawRectangle(box);
            }
        }
    }
    drawShadowsAndBars(dc);
    dc.DestroyClippingRegion();
    (void)area;
}

void MetaGrid2::drawShadowsAndBars(wxDC& dc)
{
    // Scroll shadows and indicators of the values area (drawn clipped to it).
    const MetaModelGridGeometry& g = grids_[Values].geometry;
    const int dpi = gw::dpiPercent(this);
    const int s = cp::shadowSize(dpi);
    const wxColour line = themeColour(LineColour, *wxBLACK);
    // Builds a shadow from s one-pixel lines of varying opacity. A band at the start of the
    // viewport and one at its end use different alpha functions, as their lines run in opposite
    // directions from the edge.
    const auto band = [&](bool horizontal, bool fromStart, int x, int y, int length) {
        for (int i = 0; i < s; ++i) {
            const int alpha =
                fromStart ? cp::shadowAlphaFromEdge(i, s) : cp::shadowAlphaFromInnerEnd(i, s);
            dc.SetPen(wxPen(wxColour(line.Red(), line.Green(), line.Blue(), std::uint8_t(alpha))));
            if (horizontal)
                dc.DrawLine(x, y + i, x + length, y + i);
            else
                dc.DrawLine(x + i, y, x + i, y + length);
        }
    };
    // A shadow on a side means that more cells lie beyond it, so a grid scrolled to the top has
    // none there.
    if (g.scrollY > 0)
        band(true, true, g.viewport.x, g.viewport.y, g.viewport.width);
    if (g.scrollY + g.viewport.height < g.contentHeight)
        band(true, false, g.viewport.x, g.viewport.bottom() - s - 1, g.viewport.width);
    if (g.scrollX > 0)
        band(false, true, g.viewport.x, g.viewport.y, g.viewport.height);
    if (g.scrollX + g.viewport.width < g.contentWidth)
        band(false, false, g.viewport.right() - s - 1, g.viewport.y, g.viewport.height);
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxColour(face.Red(), face.Green(), face.Blue(), cp::kScrollBarAlpha)));
    if (g.contentWidth > g.viewport.width && g.contentWidth > 0) {
        // The bar's length and offset are the viewport's share of the content. A viewport of 200
        // over content of 800 gives k = 0.25: a bar of 50 pixels, which sits 10 pixels in when the
        // grid is scrolled by 40. dragTo divides by the same factor.
        const double k = double(g.viewport.width) / g.contentWidth;
        const GridRect& bar = layout_.horizontalBar;
        dc.DrawRectangle(int(bar.x + g.scrollX * k), bar.y, int(g.viewport.width * k), bar.height);
    }
    if (g.contentHeight > g.viewport.height && g.contentHeight > 0) {
        const double k = double(g.viewport.height) / g.contentHeight;
        const GridRect& bar = layout_.verticalBar;
        dc.DrawRectangle(bar.x, int(bar.y + g.scrollY * k), bar.width, int(g.viewport.height * k));
    }
}

// Draws the box at the live position between the cells, from the follower's index and fraction on
// each axis. It only reads these positions, so onFollowSample must refresh them even when
// following is off.
void MetaGrid2::drawPositionBox(wxDC& dc)
{
    if (!positionBoxShown() || !model_ || (!hasAxis(XAxis) && !hasAxis(YAxis)))
        return;
    // The follower counts axes as the object does, so the shown X axis is looked up by bit 0 of
    // the orientation; with the axes swapped it is object axis 1.
    const auto [xi, xf] = follower_.position(orientation_ & 1);
    const auto [yi, yf] = follower_.position(1 - (orientation_ & 1));
    const MetaModelGridGeometry& g = grids_[Values].geometry;
    // An axis that is not shown has a single row or column, so the box stays at index 0 there.
    const int xIndex = hasAxis(XAxis) ? xi : 0;
    const double xFraction = hasAxis(XAxis) ? xf : 0.0;
    const int yIndex = hasAxis(YAxis) ? yi : 0;
    const double yFraction = hasAxis(YAxis) ? yf : 0.0;
    GridRect box = positionBox(g, xIndex, xFraction, yIndex, yFraction, (orientation_ & 2) != 0,
                               (orientation_ & 4) != 0);
    if (box.width <= 0 || box.height < 2)
        return;
    const wxColour outline = themeColour(CursorOutlineColour, *wxBLACK);
    const wxColour cursor = themeColour(CursorColour, wxColour(0, 160, 0));
    dc.SetClippingRegion(toRect(g.viewport));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    wxRect r = toRect(box);
    // Three nested one-pixel frames, each a pixel further in, put the cursor colour between two
    // outlines so that it stands out on any cell colour.
    for (const wxColour* colour : {&outline, &cursor, &outline}) {
        wxPen pen(*colour);
        pen.SetCap(wxCAP_PROJECTING);
        pen.SetJoin(wxJOIN_MITER);
        dc.SetPen(pen);
        dc.DrawRectangle(r);
        r.Deflate(1);
    }
    dc.DestroyClippingRegion();
}

// ---- Keyboard ---------------------------------------------------------------

MetaGrid2::Area MetaGrid2::focusedArea() const
{
    if (!grids_[XAxis].selection.isEmpty())
        return XAxis;
    if (!grids_[YAxis].selection.isEmpty())
        return YAxis;
    return Values;
}

// Reports a changed values selection to the listener and then to the signal. The flag stops a
// listener that changes the selection from starting a second round inside the first.
void MetaGrid2::notifySelection()
{
    if (notifying_)
        return;
    notifying_ = true;
    GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
    if (listener_)
        listener_->gridSelectionChanged(*this);
    // A listener may destroy the grid. No member is touched after that, not even to reset
    // notifying_.
    if (!alive)
        return;
    selectionChanged.emit();
    if (alive)
        notifying_ = false;
}

// Makes one cell the whole selection: the other areas are cleared, the corner loses its focus, and
// the cell becomes the cursor and is scrolled into view. Only a cell in the values area is
// reported to listeners.
void MetaGrid2::selectSingle(Area area, int row, int column)
{
    for (DrawnArea& grid : grids_) {
        grid.selection.ModelSelection::clear();
        grid.selection.updateWeights();
    }
    cornerFocus_ = false;
    SiteSelection& selection = grids_[area].selection;
    const ModelIndex site(row, column);
    selection.select(site);
    selection.setCursor(site);
    selection.updateWeights();
    grids_[area].geometry.scrollIntoView(row, column);
    syncScroll(area);
    if (area == Values)
        notifySelection();
    markForRepaint();
}

// Moves a single selected cell across the border into the neighbouring area, keeping its row or
// column. The corner is a stop between the axes: left from the first X cell or up from the first Y
// cell clears all selections and puts the focus there. Returns false when there is nowhere to go.
bool MetaGrid2::crossFrom(Area area, int dx, int dy)
{
    const SiteSelection& s = grids_[area].selection;
    // With several cells selected there is no one row or column to carry over, so the move ends at
    // the edge.
    if (s.count() != 1)
        return false;
    const int row = s.at(0).row();
    const int column = s.at(0).column();
    if (area == Values) {
        if (dy < 0 && row == 0 && hasAxis(XAxis)) {
            selectSingle(XAxis, 0, column);
            return true;
        }
        if (dx < 0 && column == 0 && hasAxis(YAxis)) {
            selectSingle(YAxis, row, 0);
            return true;
        }
        return false;
    }
    if (area == XAxis) {
        if (dy > 0) {
            selectSingle(Values, 0, column);
            return true;
        }
        if (dx < 0 && column == 0 && hasAxis(YAxis)) {
            for (DrawnArea& grid : grids_)
                grid.selection.clear();
            cornerFocus_ = true;
            markForRepaint();
            return true;
        }
        return false;
    }
    // Y axis.
    if (dx > 0) {
        selectSingle(Values, row, 0);
        return true;
    }
    if (dy < 0 && row == 0 && hasAxis(XAxis)) {
        for (DrawnArea& grid : grids_)
            grid.selection.clear();
        cornerFocus_ = true;
        markForRepaint();
        return true;
    }
    return false;
}

// Moves the selection by whole cells and, if it cannot move further in its area, tries to cross
// into the next one. Returns false if nothing moved.
bool MetaGrid2::moveSelection(int dx, int dy)
{
    if (!proxy_)
        return false;
    if (cornerFocus_) {
        if (dx > 0 && hasAxis(XAxis)) {
            selectSingle(XAxis, 0, 0);
            return true;
        }
        if (dy > 0 && hasAxis(YAxis)) {
            selectSingle(YAxis, 0, 0);
            return true;
        }
        return false;
    }
    const Area area = focusedArea();
    DrawnArea& grid = grids_[area];
    const int rows = int(grid.geometry.rows);
    const int columns = int(grid.geometry.columns);
    if (rows == 0 || columns == 0)
        return false;
    // With nothing selected the move enters the values from the opposite side. In 8 rows, down
    // gives clamp(-8, 0, 7) = 0, the first row, and up gives clamp(8, 0, 7) = 7, the last.
    if (grid.selection.isEmpty()) {
        selectSingle(Values, std::clamp(-dy * rows, 0, rows - 1),
                     std::clamp(-dx * columns, 0, columns - 1));
        return true;
    }
    if (grid.selection.moveBy(dx, dy)) {
        const ModelIndex& current = grid.selection.current();
        if (current.isValid())
            grid.selection.setCursor(current);
        showMovedSelection(area);
        return true;
    }
    return crossFrom(area, dx, dy);
}

void MetaGrid2::showMovedSelection(Area area)
{
    DrawnArea& grid = grids_[area];
    const ModelIndex& current = grid.selection.current();
    if (current.isValid()) {
        grid.geometry.scrollIntoView(std::max(current.row(), 0), std::max(current.column(), 0));
        syncScroll(area);
    }
    if (area == Values)
        notifySelection();
    markForRepaint();
}

// A plain arrow key. A selection of several values first shrinks to the cursor cell, so the move
// starts from there and can cross into an axis. It reports success even at an edge, and notifies
// there because the shrinking may have changed the selection.
bool MetaGrid2::moveCursor(int dx, int dy)
{
    if (!proxy_)
        return false;
    if (!cornerFocus_ && focusedArea() == Values && !grids_[Values].selection.isEmpty())
        grids_[Values].selection.collapseToCursor();
    if (!moveSelection(dx, dy))
        notifySelection();
    markForRepaint();
    return true;
}

bool MetaGrid2::extendSelection(int dx, int dy)
{
    if (!proxy_)
        return false;
    const Area area = focusedArea();
    DrawnArea& grid = grids_[area];
    // In a grid one row high, up and down extend along the row: up, with dy = -1, becomes dx = 1.
    // In a single column, left and right do the same along the column. The value is copied before
    // the other direction is zeroed.
    if (grid.geometry.rows == 1 && dx == 0)
        dx = -dy, dy = 0;
    else if (grid.geometry.columns == 1 && dy == 0)
        dy = -dx, dx = 0;
    if (grid.selection.isEmpty())
        return moveSelection(dx, dy);
    grid.selection.extendBy(dx, dy);
    showMovedSelection(area);
    return true;
}

// Copies the selected values onto the cells next to them and moves the selection there, so
// repeating the key fills further. It works on the values only.
bool MetaGrid2::copyFill(int dx, int dy)
{
    if (!proxy_)
        return false;
    const Area area = focusedArea();
    if (area != Values || grids_[Values].selection.isEmpty())
        return false;
    SiteSelection& selection = grids_[Values].selection;
    // The values are copied before the selection moves, because afterwards it names the target
    // cells. If it cannot move, nothing is written, but the key still counts as handled.
    const ClipboardSites snapshot = ClipboardSites::copyFrom(*proxy_, selection);
    EditGroup group(proxy_.get(), translate("Copy Fill"));
    if (!selection.moveBy(dx, dy))
        return true;
    selection.updateWeights();
    snapshot.paste(*proxy_, selection, nullptr);
    notifySelection();
    markForRepaint();
    return true;
}

bool MetaGrid2::extendSelectionToEdge(int dx, int dy)
{
    if (!proxy_)
        return false;
    const Area area = focusedArea();
    DrawnArea& grid = grids_[area];
    if (grid.geometry.columns == 1 && grid.geometry.rows > 1)
        std::swap(dx, dy);
    if (grid.selection.isEmpty())
        return moveCursorToEdge(dx, dy);
    grid.selection.extendToEdge(dx, dy);
    showMovedSelection(area);
    return true;
}

// Jumps to the first or last cell along a direction and keeps the other coordinate. Without a
// cursor it starts from row 0, column 0.
bool MetaGrid2::moveCursorToEdge(int dx, int dy)
{
    if (!proxy_)
        return false;
    const Area area = focusedArea();
    DrawnArea& grid = grids_[area];
    // In a single column the horizontal keys run along the only direction there is: with 8 rows,
    // dx = 1 becomes dy = 1 and leads to row 7.
    if (grid.geometry.columns == 1 && grid.geometry.rows > 1)
        std::swap(dx, dy);
    const int rows = int(grid.geometry.rows);
    const int columns = int(grid.geometry.columns);
    if (rows == 0 || columns == 0)
        return false;
    ModelIndex from = grid.selection.cursor();
    if (!from.isValid())
        from = ModelIndex(0, 0);
    const int row = dy < 0 ? 0 : dy > 0 ? rows - 1 : std::clamp(from.row(), 0, rows - 1);
    const int column = dx < 0   ? 0
                       : dx > 0 ? columns - 1
                                : std::clamp(from.column(), 0, columns - 1);
    selectSingle(area, row, column);
    return true;
}

// Raises or lowers the selected values by the dispatcher's small step for kind 0, its large one
// for kind 1, and by exactly 1 for other kinds. Selected breakpoints are not stepped.
bool MetaGrid2::stepValue(int direction, int kind, bool scaled)
{
    if (!proxy_ || grids_[Values].selection.isEmpty())
        return false;
    const double step = kind == 0 ? dispatcher_.step() : kind == 1 ? dispatcher_.largeStep() : 1.0;
    stepSelectionValue(*proxy_, grids_[Values].selection, direction, step, scaled);
    markForRepaint();
    return true;
}

bool MetaGrid2::clearSelection()
{
    for (DrawnArea& grid : grids_)
        grid.selection.clear();
    cornerFocus_ = false;
    notifySelection();
    markForRepaint();
    return true;
}

// Opens the pop-up that sets all selected sites at once. Selected values take precedence; only
// without them is an axis selection edited. An empty selection returns true without a pop-up, so
// the key is consumed.
bool MetaGrid2::startEdit(const String& text, wxWindow** popup)
{
    if (!proxy_ || !model_)
        return false;
    if (grids_[Values].selection.isEmpty())
        for (const Area area : {XAxis, YAxis})
            if (!grids_[area].selection.isEmpty())
                return startAxisEdit(area, text, popup);
    if (!model_->isWritable())
        return false;
    const SiteSelection& selection = grids_[Values].selection;
    if (selection.isEmpty())
        return true;
    auto* window = new SetValuePopupWindow(this, this, proxy_.get(), selection, text,
                                           translate("Set site value(s)"));
    window->SetFont(GetFont());
    const ModelIndex first = selection.at(0);
    // The cell is in client coordinates, while a pop-up is placed on the screen, hence the
    // conversion below.
    const GridRect cell =
        grids_[Values].geometry.cellRect(std::max(first.row(), 0), std::max(first.column(), 0));
    window->placeNear(
        wxRect(ClientToScreen(wxPoint(cell.x, cell.y)), wxSize(cell.width, cell.height)));
    window->popup();
    if (popup)
        *popup = window;
    return true;
}

// Does for breakpoints what startEdit does for values. The breakpoints belong to an axis object
// with a model of its own, so the selection has to be rebuilt in that model's rows and columns
// before the pop-up can write to it.
bool MetaGrid2::startAxisEdit(Area area, const String& text, wxWindow** popup)
{
    // The selected breakpoints as sites of their axis object's model.
    const SiteSelection& shown = grids_[area].selection;
    IMetaObjectModel* target = nullptr;
    std::vector<ModelIndex> sites;
    for (int i = 0; i < shown.count(); ++i) {
        const ModelIndex at = shown.at(i);
        ModelIndex site;
        IMetaObjectModel* model =
            axisCellModel(area == XAxis ? 0 : 1, area == XAxis ? at.column() : at.row(), site);
        // All selected cells must lead to one and the same model, since the pop-up writes to a
        // single one.
        if (!model || (target && model != target))
            return false;
        target = model;
        sites.push_back(site);
    }
    if (!target || !target->isWritable())
        return false;
    SiteSelection selection;
    // The selection gets the target model's size before any site is added, as the sites are
    // positions in that model and not in the shown axis.
    selection.resize(std::uint32_t(std::max(target->columnCount(), 0)),
                     std::uint32_t(std::max(target->rowCount(), 0)));
    for (const ModelIndex& site : sites)
        selection.add(site);
    // The range ends as the axis area has them (the pop-up names them).
    const auto end = [&](const ModelIndex& shownEnd) {
        ModelIndex site;
        if (!shownEnd.isValid() ||
            axisCellModel(area == XAxis ? 0 : 1, area == XAxis ? shownEnd.column() : shownEnd.row(),
                          site) != target)
            return ModelIndex();
        return site;
    };
    selection.setAnchorAndCurrent(end(shown.anchor()), end(shown.current()));
    selection.updateWeights();
    auto* window = new SetValuePopupWindow(this, this, target, selection, text,
                                           translate("Set site value(s)"));
    window->SetFont(GetFont());
    const ModelIndex first = shown.at(0);
    const GridRect cell =
        grids_[area].geometry.cellRect(std::max(first.row(), 0), std::max(first.column(), 0));
    window->placeNear(
        wxRect(ClientToScreen(wxPoint(cell.x, cell.y)), wxSize(cell.width, cell.height)));
    window->popup();
    if (popup)
        *popup = window;
    return true;
}

bool MetaGrid2::cancelEdit()
{
    if (!editor_.get())
        return false;
    closeEditor(false);
    return true;
}

bool MetaGrid2::createEditor(int row, int column)
{
    return createEditor(Values, row, column);
}

// Finds the model of the axis object behind a shown breakpoint, and its index there. The index
// means something only if a model is returned. Null covers every gap on the way: no source
// breakpoint, session, manager, model, or an index outside the model.
IMetaObjectModel* MetaGrid2::axisCellModel(int axis, int index, ModelIndex& modelIndex) const
{
    int sourceAxis = 0;
    int sourceIndex = 0;
    if (!axisSource(axis, index, sourceAxis, sourceIndex))
        return nullptr;
    vellora::MetaObject* object = model_->getAxis(sourceAxis);
    ISession* session = model_->getSession();
    ModelManager* manager = session ? session->modelManager() : nullptr;
    IMetaObjectModel* model = manager && object ? manager->modelFor(object) : nullptr;
    if (!model)
        return nullptr;
    // The breakpoints lie along one row (or one column).
    const int count = object->siteCount(model_->getEcu());
    // Eight breakpoints in a model of 8 columns lie along the row, so breakpoint 5 is (0, 5). In a
    // model of one column, 1 >= 8 fails and it is (5, 0).
    modelIndex = model->columnCount() >= count ? model->makeIndex(0, sourceIndex)
                                               : model->makeIndex(sourceIndex, 0);
    return model->containsIndex(modelIndex) ? model : nullptr;
}

// Opens an in-place editor over one cell and returns false if the cell cannot be edited. An editor
// already open is committed first, even if the new one is then refused.
bool MetaGrid2::createEditor(Area area, int row, int column)
{
    closeEditor(true);
    if (!proxy_ || !model_ || row < 0 || column < 0 || row >= int(grids_[area].geometry.rows) ||
        column >= int(grids_[area].geometry.columns))
        return false;
    IMetaObjectModel* target = nullptr;
    ModelIndex index;
    if (area == Values) {
        target = proxy_.get();
        index = proxy_->makeIndex(row, column);
    } else {
        target = axisCellModel(area == XAxis ? 0 : 1, area == XAxis ? column : row, index);
    }
    // For a value, both the proxy that is written to and the model behind it must allow writing.
    if (!target || !target->isWritable() || (area == Values && !model_->isWritable()))
        return false;
    // The cell is recorded here because closeEditor writes to this model and index later,
    // layoutNow keeps the editor over the cell, and drawArea leaves the cell blank.
    editArea_ = area;
    editRow_ = row;
    editColumn_ = column;
    editModel_ = target;
    editIndex_ = index;
    const GridRect cell = grids_[area].geometry.cellRect(row, column);
    const wxRect box = wxRect(cell.x, cell.y, cell.width, cell.height).Deflate(1);
    wxWindow* editor = nullptr;
    // An enumerated cell gets the value editor factory's drop-down over the
    // cell's element; it writes the choice and tells the grid it is done.
    if (vellora::MetaObject* object = target->getObject()) {
        vellora::ComType* type = object->asComType();
        if (type && type->enumeration(target->getEcu())) {
            vellora::SiteIndex sites;
            target->indexToAxes(index, sites);
            editor = CreateComTypeEditor(type, this, sites, this, 0, String(), wxBORDER_NONE,
                                         target->getEcu());
        }
    }
    if (!editor) {
        int state = 0;
        const String text =
            area == Values ? proxy_->cellText(index, state) : cellText(area, row, column, nullptr);
        auto* edit = new gw::TextEdit(this, text,
                                      wxTE_PROCESS_ENTER | wxBORDER_NONE |
                                          (textAlign_ == UserTextAlign::Center ? wxTE_CENTRE : 0));
        edit->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { editorFinished(false); });
        // The focus leaving for a window outside the grid commits the edit.
        GuardedPtr<GuardedObject> alive(static_cast<GuardedObject*>(this));
        edit->Bind(wxEVT_KILL_FOCUS, [this, alive](wxFocusEvent& event) {
            wxWindow* to = event.GetWindow();
            // Focus moving to the grid or one of its children does not commit. A null window, as
            // when another program comes to the front, does.
            if (!to || (to != this && !IsDescendant(to)))
                CallAfter([this, alive] {
                    if (alive)
                        closeEditor(true);
                });
            event.Skip();
        });
        editor = edit;
    }
    editor->SetFont(GetFont());
    editor->SetSize(box);
    editor->SetFocus();
    editor_ = editor;
    markForRepaint();
    return true;
}

// Ends the in-place edit. With commit, a text editor's content is written to the recorded cell;
// other editors are just closed. It does nothing when no editor is open, so callers need not
// check.
void MetaGrid2::closeEditor(bool commit)
{
    wxWindow* editor = editor_.get();
    if (!editor)
        return;
    // Cleared before anything else, because writing the value, destroying the control and moving
    // the focus can all lead back here; such a nested call then finds no editor and returns.
    editor_ = nullptr;
    // If the model has gone away while the editor was open, the text is dropped.
    if (commit)
        if (IMetaObjectModel* model = editModel_.get())
            if (auto* edit = dynamic_cast<gw::TextEdit*>(editor))
                setSelectionValue(*model, ModelSelection(editIndex_), String(edit->GetValue()));
    editRow_ = editColumn_ = -1;
    editModel_ = nullptr;
    editor->Destroy();
    SetFocus();
    markForRepaint();
}

void MetaGrid2::editorFinished(bool cancelled)
{
    // A text editor's text is written on acceptance; a drop-down wrote its
    // choice when it was made.
    closeEditor(!cancelled);
    SetFocus();
}

void MetaGrid2::navigate(wxNavigationKeyEvent& event)
{
    event.SetEventObject(this);
    HandleAsNavigationKey(wxKeyEvent());
    GetEventHandler()->ProcessEvent(event);
}

// Gives the first selected value cell in client coordinates and the window they refer to. With no
// selection the rectangle is left as the caller set it.
wxWindow* MetaGrid2::currentCellPosition(wxRect& cell)
{
    const SiteSelection& selection = grids_[Values].selection;
    if (!selection.isEmpty()) {
        const ModelIndex first = selection.at(0);
        const GridRect box =
            grids_[Values].geometry.cellRect(std::max(first.row(), 0), std::max(first.column(), 0));
        cell = wxRect(box.x, box.y, box.width, box.height);
    }
    return this;
}

void MetaGrid2::onKeyDown(wxKeyEvent& event)
{
    if (!proxy_) {
        event.Skip();
        return;
    }
    dispatcher_.onKey(event);
}

// Character hooks reach the grid before ordinary key handling, even when the editor has the focus,
// so Escape can cancel the edit here. Keys handled here are not skipped and go no further.
void MetaGrid2::onCharHook(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    if (cornerFocus_ && (code == WXK_RETURN || code == WXK_SPACE || code == WXK_NUMPAD_ENTER)) {
        viewRequested3D.emit();
        return;
    }
    if (code == WXK_ESCAPE && editor_.get()) {
        closeEditor(false);
        return;
    }
    event.Skip();
}

// ---- Commands ---------------------------------------------------------------

void MetaGrid2::copySelection()
{
    if (!proxy_ || grids_[Values].selection.isEmpty())
        return;
    if (wxTheClipboard->Open()) {
        // The clipboard takes ownership of the data object, so it must not be deleted here.
        wxTheClipboard->SetData(new MetaClipboardData(*proxy_, grids_[Values].selection));
        wxTheClipboard->Close();
    }
}

void MetaGrid2::pasteSelection()
{
    if (!proxy_ || !model_)
        return;
    MetaClipboardData data;
    bool got = false;
    if (wxTheClipboard->Open()) {
        got = wxTheClipboard->GetData(data);
        // The clipboard is shared with all programs, so it is closed before the paste, which works
        // on the local copy.
        wxTheClipboard->Close();
    }
    if (got) {
        // The values selection holds the proxy's sites: paste through it.
        data.paste(*proxy_, grids_[Values].selection, nullptr);
        markForRepaint();
    }
}

void MetaGrid2::selectAll()
{
    const Area area = focusedArea();
    DrawnArea& grid = grids_[area];
    if (grid.geometry.rows == 0 || grid.geometry.columns == 0)
        return;
    grid.selection.selectAll();
    if (area == Values)
        notifySelection();
    markForRepaint();
}

// Shrinks the values selection to its cursor cell.
void MetaGrid2::selectCurrentCell()
{
    grids_[Values].selection.collapseToCursor();
    notifySelection();
    markForRepaint();
}

// Extends the selection to whole rows. Without a cursor in the values, the first breakpoint
// selected on the Y axis names the row. selectColumns is the counterpart with the X axis.
void MetaGrid2::selectRows()
{
    SiteSelection& values = grids_[Values].selection;
    ModelIndex current = values.cursor();
    if (!current.isValid() && !grids_[YAxis].selection.isEmpty())
        current = ModelIndex(grids_[YAxis].selection.at(0).row(), 0);
    if (!current.isValid())
        return;
    values.setCursor(current);
    values.selectRows();
    // Set again so that the cursor ends on the cell it started from, whatever selecting the rows
    // did to it.
    values.setCursor(current);
    notifySelection();
    markForRepaint();
}

void MetaGrid2::selectColumns()
{
    SiteSelection& values = grids_[Values].selection;
    ModelIndex current = values.cursor();
    if (!current.isValid() && !grids_[XAxis].selection.isEmpty())
        current = ModelIndex(0, grids_[XAxis].selection.at(0).column());
    if (!current.isValid())
        return;
    values.setCursor(current);
    values.selectColumns();
    values.setCursor(current);
    notifySelection();
    markForRepaint();
}

void MetaGrid2::interpolateSelection(int kind)
{
    if (!proxy_ || grids_[Values].selection.isEmpty())
        return;
    // The group is alive until the function returns, so the whole interpolation falls inside it.
    EditGroup group(proxy_.get(), translate("Interpolate"));
    proxy_->interpolate(grids_[Values].selection, kind);
    markForRepaint();
}

String MetaGrid2::axisSelectionText(int axis) const
{
    const Area area = axis == 0 ? XAxis : YAxis;
    if (!hasAxis(area))
        return String();
    return String::fromUtf8(grids_[area].selection.toText(nullptr));
}

// Restores an axis selection from text as written by axisSelectionText. The text is parsed before
// anything is cleared, so a malformed one leaves all selections as they were.
void MetaGrid2::setAxisSelectionText(const String& text, int axis)
{
    const Area area = axis == 0 ? XAxis : YAxis;
    if (!hasAxis(area))
        return;
    ModelSelection parsed;
    if (!parsed.fromText(nullptr, text).ok)
        return;
    for (DrawnArea& grid : grids_)
        grid.selection.clear();
    grids_[area].selection.assign(parsed);
    cornerFocus_ = false;
    markForRepaint();
}

// ---- Following and trails ---------------------------------------------------

void MetaGrid2::setFollowMode(FollowMode mode)
{
    followMode_ = mode;
    follower_.setFollowMode(mode);
    applyFollowStep(mode);
}

// Takes a single hard step to the live position. The stored follow mode is left alone, so
// following does not start.
bool MetaGrid2::selectSiteAtCursor()
{
    applyFollowStep(FollowMode::Hard);
    return true;
}

// Moves a shown selection one step after the live position and tells how. Hard following selects
// whole sites; soft following clears the selection and weights the cells around a fractional
// position. With None, the shown selection is unchanged. liveX and liveY are the caller's memory
// between steps and are kept in the object's own terms.
FollowStepResult followSelectionStep(IMetaObjectModel& model, MetaObjectModelProxy& proxy,
                                     FollowEcuHandler& follower, int orientation, FollowMode mode,
                                     SiteSelection& values, double& liveX, double& liveY)
{
    // The follower works in the object's sites; the shown selection holds
    // the proxy's.
    SiteSelection source;
    source.resize(std::uint32_t(std::max(model.columnCount(), 0)),
                  std::uint32_t(std::max(model.rowCount(), 0)));
    source.assign(proxy.mapSelectionToSource(values));
    // A real selection overrides the remembered live position, which is set to -1 for both axes
    // before the follower sees it.
    if (!values.isEmpty())
        liveX = liveY = -1.0;
    source.setLivePosition(liveX, liveY);
    if (!follower.applyFollow(source, mode))
        return FollowStepResult::None;
    if (!source.isEmpty()) {
        const ModelSelection mapped = proxy.mapSelectionFromSource(source);
        values.assign(mapped);
        if (!mapped.isEmpty())
            values.setCursor(mapped.at(0));
        return FollowStepResult::Hard;
    }
    // Soft following: the live position in the display's terms.
    liveX = source.liveX();
    liveY = source.liveY();
    double x = liveX;
    double y = liveY;
    // Swap first, mirror second, since the mirroring uses the counts of the display. With 16
    // columns and bit 1 set, a live x of 3.25 becomes 16 - 1 - 3.25 = 11.75.
    if (orientation & 1)
        std::swap(x, y);
    if (orientation & 2)
        x = double(values.columns()) - 1.0 - x;
    if (orientation & 4)
        y = double(values.rows()) - 1.0 - y;
    values.clear();
    values.setLivePosition(x, y);
    values.updateWeights();
    return FollowStepResult::Soft;
}

// Applies one follow step to the values. If it changed something, the axis selections are cleared,
// as only one area may hold the selection, and listeners are told. Only the repaint flag is set,
// so samples arriving quickly share the next tick's paint.
bool MetaGrid2::applyFollowStep(FollowMode mode)
{
    IMetaObjectModel* model = model_.get();
    if (!model || !proxy_)
        return false;
    SiteSelection& values = grids_[Values].selection;
    const FollowStepResult result = followSelectionStep(*model, *proxy_, follower_, orientation_,
                                                        mode, values, sourceLiveX_, sourceLiveY_);
    if (result == FollowStepResult::None)
        return false;
    for (Area axis : {XAxis, YAxis})
        grids_[axis].selection.clear();
    if (result == FollowStepResult::Hard)
        cornerFocus_ = false;
    notifySelection();
    repaintNeeded_ = true;
    return true;
}

void MetaGrid2::resetTrails()
{
    trails_.reset();
    markForRepaint();
}

// Takes one sample of an axis's live input: records it for the trails, decides whether a repaint
// is worth it, and moves the follower on.
void MetaGrid2::onFollowSample(const FollowSample& sample)
{
    IMetaObjectModel* model = model_.get();
    if (!model)
        return;
    const bool shown = trailsShown();
    if (shown)
        trails_.setSize(model->columnCount(), model->rowCount());
    const int objectAxis = sample.kind;
    // The lookups are kept by display axis but a sample names the object's axis. With the axes
    // swapped, a sample of kind 1 belongs to the shown X axis.
    AxisLookup& lookup = (objectAxis == (orientation_ & 1)) ? xLookup_ : yLookup_;
    bool moved = false;
    if (vellora::EcuObject* channel = lookup.inputChannel()) {
        const double value = channel->decodeRaw(sample.raw).toDouble();
        const int slot = objectAxis == 0 ? 0 : 1;
        // Compared after decoding, so a repaint for the position box is asked for only when the
        // value on that axis differs from the last one.
        moved = value != lastLive_[slot];
        lastLive_[slot] = value;
    }
    if (shown) {
        const bool changed = objectAxis == 0 ? trails_.addSampleX(sample.raw, sample.time)
                                             : trails_.addSampleY(sample.raw, sample.time);
        if (changed)
            pointMoved_ = repaintNeeded_ = true;
        repaintNeeded_ = true;
    } else if (moved && positionBoxShown()) {
        repaintNeeded_ = true;
    }
    // The position box reads the follower's positions: refresh them, and
    // follow by the mode.
    if (followMode_ == FollowMode::Off) {
        SiteSelection none;
        follower_.applyFollow(none, FollowMode::Off);
        return;
    }
    applyFollowStep(followMode_);
}

// ---- Mouse ------------------------------------------------------------------

MetaGrid2::Hit MetaGrid2::hitTest(const wxPoint& point, Area& area, int& row, int& column) const
{
    if (layout_.button3D.contains(point.x, point.y))
        return Hit::Button3D;
    const MetaModelGridGeometry& values = grids_[Values].geometry;
    // A bar takes clicks only while its direction has something to scroll; otherwise the cells
    // below it get them. The whole strip responds, not just the drawn thumb.
    if (values.contentWidth > values.viewport.width &&
        layout_.horizontalBar.contains(point.x, point.y))
        return Hit::HorizontalBar;
    if (values.contentHeight > values.viewport.height &&
        layout_.verticalBar.contains(point.x, point.y))
        return Hit::VerticalBar;
    for (Area candidate : {Values, XAxis, YAxis}) {
        const MetaModelGridGeometry& g = grids_[candidate].geometry;
        if (g.rows && g.columns && g.viewport.contains(point.x, point.y)) {
            area = candidate;
            row = g.rowAt(point.y);
            column = g.columnAt(point.x);
            return row >= 0 && column >= 0 ? Hit::Cell : Hit::None;
        }
    }
    return Hit::None;
}

// Applies a press or a drag to an area's selection. The new selection is built in a working copy
// and assigned once, so the area never shows a partial state. Ctrl and shift start from the
// existing selection; otherwise it starts empty.
void MetaGrid2::selectHit(Area area, int row, int column)
{
    // A press on a cell discards an open edit. Drag steps leave this out because the press has
    // already done it.
    if (!dragSelecting_)
        closeEditor(false);
    DrawnArea& grid = grids_[area];
    const ModelIndex site(row, column);
    ModelSelection working;
    if (ctrl_ || shift_)
        working = grid.selection;
    if (!dragSelecting_) {
        if (!ctrl_ && !shift_) {
            working.clear();
            working.select(site);
        } else if (ctrl_) {
            working.toggle(site);
            working.setAnchorAndCurrent(site, site);
        } else {
            // Shift extends from the anchor, or from the first selected site if there is none, or
            // from the clicked cell itself, which then becomes a range of one.
            ModelIndex from = working.anchor();
            if (!from.isValid())
                from = working.first();
            if (!from.isValid())
                from = site;
            working.clear();
            working.selectRange(from, site);
        }
    } else {
        // A range cannot span two areas, and a pointer still on the pressed cell is not yet a
        // drag.
        if (area != anchorArea_ || (row == anchorRow_ && column == anchorColumn_))
            return;
        // Each drag step draws the range from the anchor anew, so moving back makes it smaller.
        // With ctrl the existing sites are kept and the range is added to them.
        if (!ctrl_)
            working.clear();
        working.selectRange(ModelIndex(anchorRow_, anchorColumn_), site);
    }
    if (area == Values) {
        grid.selection.assign(working);
        grid.selection.setCursor(working.current().isValid() ? working.current() : site);
        for (Area axis : {XAxis, YAxis})
            grids_[axis].selection.clear();
        cornerFocus_ = false;
        markForRepaint();
        notifySelection();
    } else {
        grid.selection.assign(working);
        // If ctrl took away an axis's last site, the other areas keep their selections; only an
        // axis that ends up with a selection takes it from them.
        if (!working.isEmpty()) {
            for (Area other : {Values, area == XAxis ? YAxis : XAxis})
                grids_[other].selection.clear();
            cornerFocus_ = false;
        }
        markForRepaint();
    }
}

// Starts a press and remembers what dragTo needs: the point, the scroll position and either a bar
// or an anchor cell. The modifiers arrive as dispatcher flags.
void MetaGrid2::pressAt(const wxPoint& point, int modifiers)
{
    ctrl_ = (modifiers & GridKeyDispatcher::kCtrl) != 0;
    shift_ = (modifiers & GridKeyDispatcher::kShift) != 0;
    pressPoint_ = point;
    lastPointer_ = point;
    pressScrollX_ = grids_[Values].geometry.scrollX;
    pressScrollY_ = grids_[Values].geometry.scrollY;
    Area area = Values;
    int row = -1, column = -1;
    const Hit hit = hitTest(point, area, row, column);
    if (hit == Hit::HorizontalBar || hit == Hit::VerticalBar) {
        // Without an anchor, dragTo cannot turn a drag that began on a bar into a selection.
        anchorRow_ = anchorColumn_ = -1;
        draggingHorizontal_ = hit == Hit::HorizontalBar;
        draggingVertical_ = hit == Hit::VerticalBar;
    } else if (hit == Hit::Cell) {
        dragSelecting_ = false;
        selectHit(area, row, column);
        // The anchor is set after selectHit, which treats this call as a press because
        // dragSelecting_ is still false.
        anchorArea_ = area;
        anchorRow_ = row;
        anchorColumn_ = column;
    } else if (hit == Hit::Button3D) {
        button3DHot_ = button3DPressed_ = true;
        markForRepaint();
    }
    captured_ = true;
}

void MetaGrid2::dragTo(const wxPoint& point)
{
    if (!captured_)
        return;
    lastPointer_ = point;
    MetaModelGridGeometry& values = grids_[Values].geometry;
    if (draggingHorizontal_ && values.contentWidth > 0) {
        const double k = double(values.viewport.width) / values.contentWidth;
        // Computed from the press and not from the last move, so no rounding builds up and
        // returning to the start restores the position. With a viewport of 200 over 800, k is 0.25
        // and 10 pixels of pointer scroll the content by 40.
        values.scrollX = pressScrollX_ + (point.x - pressPoint_.x) / k;
        values.clampScroll();
        syncScroll(Values);
        markForRepaint();
        return;
    }
    if (draggingVertical_ && values.contentHeight > 0) {
        const double k = double(values.viewport.height) / values.contentHeight;
        values.scrollY = pressScrollY_ + (point.y - pressPoint_.y) / k;
        values.clampScroll();
        syncScroll(Values);
        markForRepaint();
        return;
    }
    if (anchorRow_ < 0)
        return;
    // From here on selectHit extends from the anchor, and onTick scrolls for the drag.
    dragSelecting_ = true;
    const MetaModelGridGeometry& g = grids_[anchorArea_].geometry;
    selectHit(anchorArea_, g.rowAt(point.y), g.columnAt(point.x));
}

// Scrolls the cell under the resting pointer into view during a drag and extends the selection to
// it. It is called on each tick but acts at most every 250 milliseconds, four times a second, so
// the grid does not race away.
void MetaGrid2::autoScrollStep()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - lastAutoScroll_ < std::chrono::milliseconds(250))
        return;
    lastAutoScroll_ = now;
    MetaModelGridGeometry& g = grids_[anchorArea_].geometry;
    const int row = g.rowAt(lastPointer_.y);
    const int column = g.columnAt(lastPointer_.x);
    if (row < 0 || column < 0)
        return;
    g.scrollIntoView(row, column);
    syncScroll(anchorArea_);
    selectHit(anchorArea_, row, column);
}

void MetaGrid2::releaseAt(const wxPoint& point)
{
    Area area = Values;
    int row = -1, column = -1;
    const bool over3D = hitTest(point, area, row, column) == Hit::Button3D;
    // The button fires only when both press and release were on it. This is worked out before the
    // flags are reset below, and the signal goes out last, when the grid is already idle again.
    const bool fire = button3DPressed_ && over3D;
    captured_ = dragSelecting_ = draggingHorizontal_ = draggingVertical_ = false;
    anchorRow_ = anchorColumn_ = -1;
    button3DPressed_ = false;
    markForRepaint();
    if (fire)
        viewRequested3D.emit();
}

void MetaGrid2::onMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    const int modifiers = (event.ControlDown() ? GridKeyDispatcher::kCtrl : 0) |
                          (event.ShiftDown() ? GridKeyDispatcher::kShift : 0);
    if (type == wxEVT_LEFT_DOWN) {
        if (!HasFocus())
            SetFocus();
        pressAt(event.GetPosition(), modifiers);
        if (!HasCapture())
            CaptureMouse();
    } else if (type == wxEVT_MOTION) {
        // Read on each move, so pressing or releasing ctrl during a drag takes effect at once.
        ctrl_ = event.ControlDown();
        shift_ = event.ShiftDown();
        Area area = Values;
        int row = -1, column = -1;
        const bool hot = hitTest(event.GetPosition(), area, row, column) == Hit::Button3D;
        if (hot != button3DHot_) {
            button3DHot_ = hot;
            markForRepaint();
        }
        if (event.LeftIsDown())
            dragTo(event.GetPosition());
    } else if (type == wxEVT_LEFT_UP) {
        // The capture is given back before releaseAt, whose signal may open another window.
        if (HasCapture())
            ReleaseMouse();
        releaseAt(event.GetPosition());
    } else if (type == wxEVT_MOUSEWHEEL) {
        MetaModelGridGeometry& values = grids_[Values].geometry;
        // The wheel step in notches, positive towards the end: a rotation of -120 with a delta of
        // 120 gives 1, which scrolls one cell down. The lower bound on the delta avoids a division
        // by zero.
        const double delta = -double(event.GetWheelRotation()) /
                             std::max(1, event.GetWheelDelta()) *
                             (event.IsWheelInverted() ? -1.0 : 1.0);
        // A single row can only scroll sideways, so the plain wheel does that. Otherwise a
        // sideways wheel or Alt selects the direction, except in a single column, which stays
        // vertical.
        const bool horizontal =
            values.rows == 1 ||
            ((event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL || event.AltDown()) &&
             values.columns != 1);
        if (horizontal)
            values.scrollX += delta * values.cellWidth;
        else
            values.scrollY += delta * values.cellHeight;
        values.clampScroll();
        syncScroll(Values);
        markForRepaint();
    }
    event.Skip();
}

// ---- Archive ----------------------------------------------------------------

void MetaGrid2::serialize(Archive& archive)
{
    std::int32_t orient = orientation_;
    transferElement(archive, L"orient", orient);
    ModelIdentity identity;
    if (!archive.loading() && model_)
        identity = model_->getObject() ? model_->getModelID() : ModelIdentity{};
    {
        ArchiveElement element(L"model", archive);
        if (element)
            identity.serialize(archive);
    }
    if (!archive.loading())
        return;
    IMetaObjectModel* model = model_.get();
    ISession* session = model ? model->getSession() : nullptr;
    // The search needs the session of a model already set. If there is none, or the identity is
    // not found, the current model is kept and only the orientation changes.
    if (session && session->modelManager() && !identity.name.empty())
        if (IMetaObjectModel* found = session->modelManager()->modelForId(identity))
            model = found;
    // Set before the model, because setObjectModel rebuilds the areas from orientation_. Loaded
    // values are cut to the three known bits.
    orientation_ = orient & 7;
    setObjectModel(model);
}

// Makes the grid available to the window factory by name. The check allows repeated calls without
// registering it twice.
void registerMetaGrid2()
{
    WindowFactory& factory = WindowFactory::instance();
    if (!factory.isRegistered("MetaGrid2"))
        factory.registerClass("MetaGrid2",
                              [](wxWindow* parent) -> wxWindow* { return new MetaGrid2(parent); });
}

} // namespace korr
