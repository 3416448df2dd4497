#include "app/docking/RubberBandSelect.h"

#include "app/docking/RubberHintFrame.h"
#include "app/docking/model/PlacedSelectionGeometry.h"
#include "gui/widgets/DragEventHandler.h"

#include <wx/window.h>

namespace txcore {

RubberBandSelect::RubberBandSelect(wxWindow* window) : window_(window) {}

RubberBandSelect::~RubberBandSelect()
{
    if (isDragging())
        korr::gui::wx::DragEventHandler::instance().end(true);
    destroyBand();
}

void RubberBandSelect::start(int button, const wxPoint& screenPosition)
{
    korr::gui::wx::beginDrag(this, button, screenPosition);
}

void RubberBandSelect::destroyBand()
{
    if (RubberHintFrame* frame = bandFrame_.get()) {
        bandFrame_ = nullptr;
        frame->Hide();
        frame->Destroy();
    }
}

void RubberBandSelect::onDragStart(const korr::gui::wx::DragInfo*)
{
    wxWindow* window = window_.get();
    if (!window)
        return;
    destroyBand();
    auto* frame = new RubberHintFrame(window);
    // Over the client area: the band is in the window's client coordinates.
    frame->SetSize(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
    bandFrame_ = frame;
}

void RubberBandSelect::onDragMove(const korr::gui::wx::DragInfo* info)
{
    RubberHintFrame* frame = bandFrame_.get();
    wxWindow* window = window_.get();
    if (!frame || !window || !info)
        return;
    const wxPoint origin = window->ClientToScreen(wxPoint(0, 0));
    const wxSize size = window->GetClientSize();
    const DockRect band =
        selection::bandRect(info->startPosition.x, info->startPosition.y, info->position.x,
                            info->position.y, DockRect{origin.x, origin.y, size.x, size.y});
    frame->setBand(band);
    if (band.width > 0 && band.height > 0)
        frame->ShowWithoutActivating();
    rectChanged(band);
}

bool RubberBandSelect::onDragEnd(bool, const korr::gui::wx::DragInfo*)
{
    if (!bandFrame_)
        return false;
    finished();
    return true;
}

void RubberBandSelect::onDragFinished(bool, const korr::gui::wx::DragInfo*)
{
    destroyBand();
}

void RubberBandSelect::onClick(const korr::gui::wx::DragInfo* info)
{
    if (info)
        clicked(*info);
}

} // namespace txcore
