/*
 * Shows either a notice or a sorted pin table beside a drawing of the connectors, and keeps both
 * in step with the session's ECU. A new session or one of the ECU's signals leads to updatePage,
 * which refills the model, picks the page and drops the highlight. A row selection fills
 * highlighted_ with pin addresses, and the next paint looks up each pin's address in that set.
 * Painting reads the definition extension afresh, renders into an off-screen canvas and copies the
 * result to the panel. The sash position and the table columns are handed to the property model
 * and the archive.
 */
#include "app/dashboard/controls/PinoutView.h"

#include "app/docking/model/DockArchive.h"
#include "app/help/HelpIdRegistry.h"
#include "app/views/CommandIds.h"
#include "app/views/IViewHost.h"
#include "app/views/IViewSession.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archivexml/ArchiveXml.h"
#include "core/foundation/base/Exception.h"
#include "core/models/properties/NumberPolicies.h"
#include "core/models/properties/PropertyModel.h"
#include "core/models/proxies/ModelProxySort.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/extensions/EcuDefExtension.h"
#include "ecu/pins/PinoutModel.h"
#include "ecu/transactions/Ecu.h"
#include "gui/graphics/AggCanvas.h"
#include "gui/graphics/DcDpi.h"
#include "gui/graphics/LoadIcon.h"
#include "gui/grids/HeaderViewGridAdapter.h"
#include "gui/grids/ModelGridAuto.h"
#include "gui/widgets/Action.h"
#include "gui/widgets/HelpIdWindow.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/Menu.h"

#include <cmath>

#include <wx/dcclient.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>

namespace txcore {

using korr::String;
using korr::translate;
namespace gw = korr::gui::wx;
using Extension = vellora::EcuDefExtension;

namespace {

// The default fill of a pin without a wire colour.
constexpr korr::ColourRgba kDefaultPinFill{160, 160, 160};

korr::ColourRgba systemColour(wxSystemColour which)
{
    const wxColour c = wxSystemSettings::GetColour(which);
    return korr::ColourRgba{c.Red(), c.Green(), c.Blue()};
}

// One NaN or infinite coordinate would spread through the union box into the transform and so into
// all the shapes, which is why geometry is tested before it is used.
bool finite(const Extension::Point& p)
{
    return std::isfinite(p.x) && std::isfinite(p.y);
}
bool finite(const Extension::Size& s)
{
    return std::isfinite(s.width) && std::isfinite(s.height);
}

// The cast relies on both enumerations numbering their shapes alike. A value outside 1 to 3 passes
// through and draws nothing; the other fields keep PinShape's defaults.
PinShape shapeOf(Extension::PinShape kind)
{
    PinShape shape;
    shape.kind = int(kind);
    return shape;
}

// The dp of s = DPI x 100 / 96.
int scalePercent(const wxWindow* window)
{
    // At least 1, because splitDp divides by this percentage. 144 DPI gives 150.
    return std::max(1, gw::dpiPercent(window));
}

} // namespace

PinoutView::PinoutView(wxWindow* parent)
    : AppViewPanel(parent, "txpanel"), model_(new vellora::PinoutModel),
      sort_(korr::makeRC<korr::ModelProxySort>())
{
    setBestSize(gw::scaleByDpi(this, 400, 500));
    // The grid sees the sort proxy and not the model, so a grid row is not a model row. Code that
    // needs a pin must map the row back first, as onSelectionChanged does.
    sort_->setSourceModel(model_.get());

    auto* notice = new wxPanel(this, wxID_ANY);
    auto* icon =
        new wxStaticBitmap(notice, wxID_ANY, gw::loadIconOrNone("info.png").bitmapFor(notice));
    auto* text = new gw::Label(notice, String(translate("No pinout information available")));
    auto* noticeSizer = new wxBoxSizer(wxHORIZONTAL);
    noticeSizer->Add(icon, 0, wxALIGN_CENTER_VERTICAL | wxALL, gw::defaultBorder());
    noticeSizer->Add(text, 1, wxALIGN_CENTER_VERTICAL | wxALL, gw::defaultBorder());
    notice->SetSizer(noticeSizer);
    korr::AssignHelpId(*korr::helpIdRegistry.PinoutView.NoPinoutLabel, text);
    notice->Hide();
    notice_ = notice;

    splitter_ = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxSP_LIVE_UPDATE | wxSP_3DSASH);
    // A minimum above 0 stops the user from dragging the sash to the edge, which would make wx
    // drop that pane from the splitter.
    splitter_->SetMinimumPaneSize(20);
    auto* grid = new gw::ModelGridAuto(splitter_, wxVSCROLL | wxHSCROLL | wxBORDER_THEME);
    gw::attachHeaderView(grid);
    grid->setModel(sort_.get());
    if (korr::RCPtr<korr::ui::IGridCellRenderer> renderer = model_->renderer())
        grid->setCellRenderer(renderer.get());
    grid_ = grid;
    drawing_ = new wxPanel(splitter_, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           wxFULL_REPAINT_ON_RESIZE);
    // The paint handler covers the whole client area, so erasing the background first would just
    // add flicker; the empty erase handler below serves the same end.
    drawing_->SetBackgroundStyle(wxBG_STYLE_PAINT);
    drawing_->Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    drawing_->Bind(wxEVT_PAINT, [this](wxPaintEvent&) { onPaintDrawing(); });
    // The default is in dp and the splitter wants pixels: 200 dp at 150 percent gives 300.
    splitter_->SplitVertically(grid_, drawing_, kDefaultSplitDp * scalePercent(this) / 100);

    auto* pages = new wxBoxSizer(wxVERTICAL);
    // Both pages have the same proportion and updatePage shows one at a time. A sizer gives hidden
    // windows no room, so the shown page fills the view.
    pages->Add(notice_, 1, wxEXPAND);
    pages->Add(splitter_, 1, wxEXPAND);
    SetSizer(pages);

    grid_->selectionChanged.connect(grid_,
                                    [this](const korr::ModelSelection&) { onSelectionChanged(); });
    modelConnection_ = model_->changed.connect([this] {
        if (drawing_)
            drawing_->Refresh();
    });
    updatePage();
}

// The connections are cut first, so that no signal calls into a view that is being taken down. The
// grid is a child window and is destroyed by the base class after this class's members are gone,
// so it has to let go of its model here.
PinoutView::~PinoutView()
{
    definitionConnection_.disconnect();
    calibrationConnection_.disconnect();
    extensionConnection_.disconnect();
    modelConnection_.disconnect();
    if (grid_)
        grid_->detachModel();
    model_->setCalibration(nullptr);
}

// Looked up at each call and not cached, since the calibration can be replaced. The shared pointer
// keeps the extension alive while a paint walks through it.
std::shared_ptr<Extension> PinoutView::extension() const
{
    vellora::ICalibration* calibration = session() ? session()->calibration() : nullptr;
    return calibration ? calibration->ecuDefExtension() : nullptr;
}

bool PinoutView::showsPinout() const
{
    return splitter_->IsShown();
}

void PinoutView::updatePage()
{
    // The ECU stays the same holder while its image is replaced: the rows
    // are built again from what it holds now.
    model_->setCalibration(nullptr);
    model_->setCalibration(session() ? session()->calibration() : nullptr);
    // The row count alone decides the page: a session without a calibration and a calibration
    // without pins both end at the notice.
    const bool rows = model_->rowCount() > 0;
    notice_->Show(!rows);
    splitter_->Show(rows);
    // The set holds bare addresses of pins that may now be gone. A new pin at an old address would
    // light up by chance if they stayed.
    highlighted_.clear();
    // Show does not run the sizer, so the page just shown gets its size here.
    Layout();
    drawing_->Refresh();
}

// The base class takes the session first, because updatePage reads it back through session(). The
// old ECU's connections are cut before new ones are made, or its resets would go on rebuilding
// this page.
void PinoutView::setSession(IViewSession* session)
{
    AppViewPanel::setSession(session);
    definitionConnection_.disconnect();
    calibrationConnection_.disconnect();
    extensionConnection_.disconnect();
    // A calibration that is not an Ecu has none of these signals; its pins are still shown by the
    // updatePage below, without later updates.
    if (auto* ecu = dynamic_cast<vellora::Ecu*>(session ? session->calibration() : nullptr)) {
        definitionConnection_ = ecu->definitionReset.connect([this] { updatePage(); });
        calibrationConnection_ = ecu->calibrationReset.connect([this] { updatePage(); });
        // The calibration's extensions applied again (an extension file
        // imported or removed): another pinout, or none.
        extensionConnection_ = ecu->constantsChanged.connect([this] { updatePage(); });
    }
    updatePage();
}

void PinoutView::onSelectionChanged()
{
    highlighted_.clear();
    // selectionIn translates the sorted grid's selection into rows of model_, which pinAt expects.
    // Rows without a pin add nothing to the set.
    for (int row : grid_->selectionIn(model_.get()).sortedRows())
        if (std::shared_ptr<const Extension::Pin> pin = model_->pinAt(row))
            highlighted_.insert(pin.get());
    drawing_->Refresh();
}

// ---- the drawing ----

void PinoutView::onPaintDrawing()
{
    const wxSize size = drawing_->GetClientSize();
    gw::AggCanvas canvas;
    canvas.resize(size.x, size.y);
    paintConnectors(canvas);
    wxBitmap bitmap;
    // The paint DC is created even when the copy fails: on Windows the area stays invalid without
    // it, and paint events would keep coming.
    wxPaintDC dc(drawing_);
    if (canvas.copyTo(bitmap))
        dc.DrawBitmap(bitmap, 0, 0);
}

// Works in two passes: the first unites the connector rectangles to find the scale and offsets,
// the second draws the section diagrams and the pins. The connector rectangles serve the fit and
// are not drawn themselves.
void PinoutView::paintConnectors(gw::AggCanvas& canvas)
{
    const korr::ColourRgba window = systemColour(wxSYS_COLOUR_WINDOW);
    const korr::ColourRgba outline = systemColour(wxSYS_COLOUR_WINDOWTEXT);
    const korr::ColourRgba highlight = systemColour(wxSYS_COLOUR_HIGHLIGHT);
    canvas.clear(gw::aggColour(window));
    const std::shared_ptr<Extension> ext = extension();
    if (!ext)
        return;
    // Starts empty, so the first usable connector replaces it instead of stretching the box to the
    // origin.
    PinRect box;
    for (const auto& connector : ext->connectors())
        if (connector && finite(connector->pos) && finite(connector->size))
            box = unitePinRects(box, PinRect{connector->pos.x, connector->pos.y,
                                             connector->size.width, connector->size.height});
    // Also keeps a zero width or height out of the divisions below.
    if (box.empty())
        return;
    // Whole pixels, rounded down: 125 percent gives 1250 / 100 = 12.
    const int margin = scalePercent(drawing_) * 10 / 100;
    const double left = margin;
    const double top = margin;
    const double width = canvas.width() - 2.0 * margin;
    const double height = canvas.height() - 2.0 * margin;
    // The smaller ratio makes both sides fit. A canvas of 220 x 120 with margin 10 leaves 200 x
    // 100, so a box of 50 x 50 gets min(4, 2) = 2.
    const double k = std::min(width / box.width, height / box.height);
    // A panel no larger than its margins has no room for a drawing.
    if (!(k > 0.0) || !std::isfinite(k))
        return;
    PinShapeTransform transform;
    transform.zoom = k;
    transform.scale = k;
    // Centres the scaled box and cancels its own origin. With the numbers above and box.x = 5 this
    // is (200 - 100) / 2 + 10 - 10 = 50, so the box runs from 60 to 160 in the 220 pixels.
    transform.offsetX = (width - box.width * k) / 2 + left - box.x * k;
    transform.offsetY = (height - box.height * k) / 2 + top - box.y * k;

    const Extension::DefaultPin& defaultPin = ext->defaultPin();
    for (const auto& connector : ext->connectors()) {
        // Size is not tested here: a connector left out of the fit for its size still has its
        // sections drawn.
        if (!connector || !finite(connector->pos))
            continue;
        for (const auto& section : connector->sections) {
            if (!section || !finite(section->pos) || !finite(section->pinOffset))
                continue;
            // Positions are nested: a section lies relative to its connector and a diagram item
            // relative to its section. Pins are shifted by the section's pinOffset as well.
            const double partX = connector->pos.x + section->pos.x;
            const double partY = connector->pos.y + section->pos.y;
            for (const Extension::DiagramItem& item : section->diagram) {
                if (!finite(item.pos) || !finite(item.size) || !std::isfinite(item.radius) ||
                    !std::isfinite(item.strokeWidth))
                    continue;
                PinShape shape = shapeOf(item.shape);
                shape.width = item.size.width;
                shape.height = item.size.height;
                shape.cornerRadius = item.radius;
                shape.strokeWidth = item.strokeWidth;
                shape.filled = item.fill;
                drawPinShape(canvas, shape, partX + item.pos.x, partY + item.pos.y, transform,
                             outline, highlight, false);
            }
            for (const auto& pin : section->pins) {
                if (!pin || !finite(pin->pos) || !finite(pin->size))
                    continue;
                // Both sides must be set for a pin to use its own size. A pin of 4 x 0 takes the
                // default width and the default height, not a mixture.
                const bool ownSize = pin->size.width != 0.0 && pin->size.height != 0.0;
                PinShape shape = shapeOf(
                    pin->shape != Extension::PinShape::None ? pin->shape : defaultPin.shape);
                shape.width = ownSize ? pin->size.width : defaultPin.size.width;
                shape.height = ownSize ? pin->size.height : defaultPin.size.height;
                shape.strokeWidth = 1.0;
                shape.filled = true;
                korr::ColourRgba fill = kDefaultPinFill;
                if (!pin->wire.colours.empty()) {
                    // The first wire colour fills the pin, with red in the lowest byte: 0x204080
                    // gives red 128, green 64 and blue 32.
                    const std::uint32_t c = pin->wire.colours.front();
                    fill = korr::ColourRgba{std::uint8_t(c), std::uint8_t(c >> 8),
                                            std::uint8_t(c >> 16)};
                }
                drawPinShape(canvas, shape, partX + section->pinOffset.x + pin->pos.x,
                             partY + section->pinOffset.y + pin->pos.y, transform, fill, highlight,
                             highlighted_.count(pin.get()) != 0);
            }
        }
    }
}

// ---- properties and layouts ----

double PinoutView::splitDp() const
{
    // The inverse of setSplitDp: 300 pixels at 150 percent are stored as 200 dp, so a layout keeps
    // its proportions on a screen with another DPI.
    return double(splitter_->GetSashPosition()) * 100.0 / scalePercent(this);
}

void PinoutView::setSplitDp(double dp)
{
    // lround has no defined result for NaN or infinity, so such a value leaves the sash where it
    // is.
    if (!std::isfinite(dp))
        return;
    splitter_->SetSashPosition(int(std::lround(dp * scalePercent(this) / 100.0)));
}

void PinoutView::defineProperties(korr::PropertyModel& model)
{
    AppViewPanel::defineProperties(model);
    // The accessors may outlive the view, so they hold a guarded pointer: once the view is gone,
    // reading gives the default and writing does nothing.
    korr::GuardedPtr<gw::Panel> self(this);
    auto split = korr::makeProperty(
        korr::RealPropertyPolicy(),
        korr::describeProperty(String("split_dp"), translate(String("Splitter Position")),
                               translate(String("Splitter position (in dp)"))),
        [self] {
            auto* view = dynamic_cast<PinoutView*>(self.get());
            return view ? view->splitDp() : double(kDefaultSplitDp);
        },
        [self](const double& dp) {
            if (auto* view = dynamic_cast<PinoutView*>(self.get()))
                view->setSplitDp(dp);
        });
    model.addProperty(split.get(), nullptr);
}

void PinoutView::serialize(korr::Archive& archive)
{
    // When loading, the session comes from the archive's context and is set before anything is
    // read, so the page and its rows are in place when the columns are restored.
    if (archive.loading())
        if (IViewSession* loading = IViewSession::fromContext(archive))
            if (loading != session())
                setSession(loading);
    AppViewPanel::serialize(archive);
    String columns = archive.loading() ? String() : grid_->columnLayoutText();
    {
        DockArchiveElement element(L"columns", archive);
        if (!element)
            return;
        korr::transferContent(archive, columns);
    }
    if (!archive.loading() || columns.empty())
        return;
    try {
        // The columns are kept as a text that is an XML document of its own, so a second archive
        // reads it, with "cols" as its root.
        korr::ArchiveXml in(korr::ArchiveRead);
        in.readFromString(columns);
        korr::ArchiveElement cols(L"cols", in);
        if (cols)
            grid_->restoreColumns(in);
    } catch (const std::exception&) {
        // Columns that do not read leave the grid as it was.
    }
}

gw::Icon PinoutView::icon()
{
    // A missing image gives an empty icon here instead of an exception in the caller.
    try {
        return gw::loadIcon("ecu.png");
    } catch (const korr::Exception&) {
        return {};
    }
}

void PinoutView::addContextMenuItems(gw::MenuPopup& menu, MenuStyle style,
                                     wxContextMenuEvent* event)
{
    AppViewPanel::addContextMenuItems(menu, style, event);
    IViewHost* host = viewHost();
    gw::Action* command = host ? host->command(cmd::manageEcudefExtensions) : nullptr;
    if (!command)
        return;
    // The frame's actions live as long as the frame, which outlives its menus.
    gw::Action* action = command;
    gw::MenuItem* item =
        menu.appendItemWithHelp(command->label(), command->statusText(), command->icon(), [action] {
            // Tested again at the click, because the command may have been disabled since the menu
            // was built.
            if (action->isEnabled()) {
                gw::ActionEventArgs args;
                action->trigger(args);
            }
        });
    if (item)
        item->Enable(command->isEnabled());
}

String PinoutView::defaultTitle()
{
    return translate(String("Pinout"));
}

} // namespace txcore
