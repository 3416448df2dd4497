#include "gui/windows/BalloonTip.h"

#include "gui/graphics/DcDpi.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/App.h"
#include "gui/widgets/GuardedDestroyLaterClosure.h"

#include <algorithm>
#include <wx/artprov.h>
#include <wx/dcbuffer.h>
#include <wx/region.h>
#include <wx/settings.h>

namespace korr::gui::wx {

namespace {

int scaled(int n, int dpi)
{
    return n * dpi / 100;
}

} // namespace

BalloonTip::Geometry BalloonTip::layout(const wxSize& title, const wxSize& text, const wxSize& icon,
                                        int dpi)
{
    const int m = scaled(6, dpi);
    const int stemH = scaled(kStemHeight, dpi);
    const int stemW = scaled(kStemWidth, dpi);
    const int inset = scaled(kStemInset, dpi);
    const int box = scaled(14, dpi);
    Geometry g;
    const int top = stemH + m;
    const int contentX = m + (icon.x > 0 ? icon.x + m : 0);
    g.icon = wxPoint(m, top);
    g.title = wxPoint(contentX, top);
    const int head = std::max(title.y, box);
    g.text = wxPoint(contentX, top + head + m / 2);
    const int width =
        std::max({contentX + title.x + m + box + m, contentX + text.x + m, inset + stemW + m});
    const int bottom = std::max(g.text.y + text.y, top + icon.y) + m;
    g.size = wxSize(width, bottom);
    g.body = wxRect(0, stemH, width, bottom - stemH);
    g.closeBox = wxRect(width - m - box, top, box, box);
    // The tip stands straight above the stem's left end, as a speech
    // balloon's does.
    g.outline = {wxPoint(inset, 0),         wxPoint(inset + stemW, stemH),
                 wxPoint(width - 1, stemH), wxPoint(width - 1, bottom - 1),
                 wxPoint(0, bottom - 1),    wxPoint(0, stemH),
                 wxPoint(inset, stemH)};
    return g;
}

BalloonTip::BalloonTip(wxWindow* owner, const String& text, const String& title, int dx, int dy)
{
    create(owner, text, title, dx, dy);
}

bool BalloonTip::create(wxWindow* owner, const String& text, const String& title, int dx, int dy)
{
    if (!owner || created_)
        return false;
    if (!wxPopupWindow::Create(owner, wxBORDER_NONE | wxFRAME_SHAPED))
        return false;
    created_ = true;
    owner_ = owner;
    text_ = text;
    title_ = title;
    dx_ = dx;
    dy_ = dy;
    SetName("panel");
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const int dpi = dpiPercent(this);
    stemInset_ = scaled(kStemInset, dpi);
    titleFont_ = GetFont().Bold();

    const int iconSide = scaled(16, dpi);
    icon_ = wxArtProvider::GetBitmap(wxART_INFORMATION, wxART_MENU, wxSize(iconSide, iconSide));
    wxSize iconSize;
    if (icon_.IsOk())
        iconSize = wxSize(iconSide, iconSide);

    wxSize titleSize;
    if (!title_.empty()) {
        wxClientDC dc(this);
        dc.SetFont(titleFont_);
        titleSize = dc.GetMultiLineTextExtent(title_);
    }
    wxSize textSize;
    if (!text_.empty()) {
        wxClientDC dc(this);
        dc.SetFont(GetFont());
        textSize = dc.GetMultiLineTextExtent(text_);
    }
    geometry_ = layout(titleSize, textSize, iconSize, dpi);
    SetSize(geometry_.size);

    // The shape: the body and the stem, row by row.
    wxRegion shape(geometry_.body);
    const int stemH = geometry_.body.y;
    const int stemW = scaled(kStemWidth, dpi);
    for (int y = 0; y < stemH; ++y) {
        const int width = std::max(1, stemW * y / std::max(1, stemH));
        shape.Union(wxRect(stemInset_, y, width, 1));
    }
    SetShape(shape);

    const wxRect r = owner->GetScreenRect();
    track_ = wxPoint(r.x + dx_, r.y + r.height + dy_);
    Move(track_ - wxPoint(stemInset_, 0));

    Bind(wxEVT_PAINT, &BalloonTip::onPaint, this);
    Bind(wxEVT_LEFT_UP, &BalloonTip::onLeftUp, this);
    if (App* app = App::instance())
        app->appActivated.connect(this, &BalloonTip::destroyWhenHidden);
    return true;
}

BalloonTip::~BalloonTip() = default;

wxPoint BalloonTip::stemTip() const
{
    return GetScreenPosition() + wxPoint(stemInset_, 0);
}

bool BalloonTip::Show(bool show)
{
    if (created_)
        wxPopupWindow::Show(show);
    shown_ = show;
    return true;
}

void BalloonTip::destroyWhenHidden(bool visible)
{
    if (visible || destroyPosted_)
        return;
    destroyPosted_ = true;
    postGuardedDestroyLater(this);
}

void BalloonTip::close()
{
    Show(false);
    destroyWhenHidden(false);
}

void BalloonTip::onLeftUp(wxMouseEvent& event)
{
    if (geometry_.closeBox.Contains(event.GetPosition()))
        close();
    else
        event.Skip();
}

void BalloonTip::onPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(systemColour(wxSYS_COLOUR_INFOBK)));
    dc.Clear();
    const wxColour ink = systemColour(wxSYS_COLOUR_INFOTEXT);
    dc.SetPen(wxPen(ink));
    dc.SetBrush(wxBrush(systemColour(wxSYS_COLOUR_INFOBK)));
    dc.DrawPolygon(int(geometry_.outline.size()), geometry_.outline.data());
    if (icon_.IsOk())
        dc.DrawBitmap(icon_, geometry_.icon, true);
    dc.SetTextForeground(ink);
    if (!title_.empty()) {
        dc.SetFont(titleFont_);
        dc.DrawText(title_, geometry_.title);
    }
    if (!text_.empty()) {
        dc.SetFont(GetFont());
        dc.DrawText(text_, geometry_.text);
    }
    // The close box: an X inside its square.
    const wxRect box = geometry_.closeBox.Deflate(geometry_.closeBox.width / 4);
    dc.SetPen(wxPen(ink, std::max(1, dpiPercent(this) / 100)));
    dc.DrawLine(box.GetTopLeft(), box.GetBottomRight() + wxPoint(1, 1));
    dc.DrawLine(box.GetTopRight() + wxPoint(0, 0), box.GetBottomLeft() + wxPoint(-1, 1));
}

BalloonTip* showBalloonTip(wxWindow* owner, const String& text, const String& title, int dx, int dy)
{
    auto* tip = new BalloonTip(owner, text, title, dx, dy);
    if (!tip->created()) {
        // Nothing to show and nobody to destroy it later.
        delete tip;
        return nullptr;
    }
    tip->Show(true);
    return tip;
}

} // namespace korr::gui::wx
