#pragma once
// korr::gui::wx::ChartRenderer: what the two-dimensional chart paints
// through. ChartRendererGC draws into a bitmap through a memory context and
// an anti-aliased graphics context: shapes, polylines and text go through
// the graphics context; crisp one-pixel lines and rectangles (axes, ticks,
// grid, frame) go through the memory context after the graphics context has
// been flushed. Polylines (strokeLines) are stroked with the platform's fast
// anti-aliasing, still smoothed; other shapes and text with the context's
// own. Every drawing operation needs begin() or beginClipped() first; end()
// releases the bitmap. Main thread only.
#include "core/foundation/ui/ColourText.h"

#include <cstddef>
#include <memory>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/dcmemory.h>
#include <wx/font.h>
#include <wx/gdicmn.h>
#include <wx/geometry.h>
#include <wx/pen.h>

class wxGraphicsContext;

namespace korr::gui::wx {

class ChartRenderer
{
public:
    virtual ~ChartRenderer() = default;
    virtual void beginClipped(wxBitmap& bitmap, const wxRect& clip) = 0;
    virtual void begin(wxBitmap& bitmap) = 0;
    virtual void end() = 0;
    virtual wxSize size() const = 0;
    virtual void setPen(const ColourRgba& colour, double width) = 0;
    virtual void setBrush(const ColourRgba& colour) = 0;
    virtual void setFont(const wxFont& font, const ColourRgba& colour) = 0;
    virtual const wxFont& font() const = 0;
    virtual void clear() = 0;
    virtual void fillRect(double x, double y, double width, double height) = 0;
    virtual void strokeRect(double x, double y, double width, double height) = 0;
    // Points as x, y pairs: `count` points.
    virtual void fillPolygon(const wxPoint2DDouble* points, std::size_t count) = 0;
    virtual void strokePolygon(const wxPoint2DDouble* points, std::size_t count) = 0;
    virtual void strokeLines(const wxPoint2DDouble* points, std::size_t count) = 0;
    virtual void fillStrokePolygon(const wxPoint2DDouble* points, std::size_t count) = 0;
    virtual void line(double x1, double y1, double x2, double y2) = 0;
    virtual void drawBitmap(const wxBitmap& bitmap, double x, double y) = 0;
    // (x, y) is the top left of the unrotated text.
    virtual void drawText(const wxString& text, double x, double y) = 0;
    virtual void drawRotatedText(const wxString& text, double x, double y, double radians) = 0;
    virtual wxSize textExtent(const wxString& text) = 0;
    virtual int textHeight() = 0;
    // Crisp one-pixel forms through the device context.
    virtual void drawLine(int x1, int y1, const wxPoint& to) = 0;
    virtual void strokeRectDC(const wxRect& rect) = 0;
    virtual void fillRectDC(const wxRect& rect) = 0;
    // Stores the clip rectangle (an implementation also clips to it).
    virtual void setClip(const wxRect& rect) { clip_ = rect; }
    virtual void setTransform(double /*dx*/, double /*dy*/) {}

    const wxRect& clip() const { return clip_; }
    // The plot rectangle of the chart being drawn, as the chart gives it.
    void setPlotRect(const wxRect& rect) { plotRect_ = rect; }
    const wxRect& plotRect() const { return plotRect_; }

protected:
    wxRect clip_;
    wxRect plotRect_;
};

class ChartRendererGC : public ChartRenderer
{
public:
    ChartRendererGC();
    ~ChartRendererGC() override;
    ChartRendererGC(const ChartRendererGC&) = delete;
    ChartRendererGC& operator=(const ChartRendererGC&) = delete;

    void beginClipped(wxBitmap& bitmap, const wxRect& clip) override;
    void begin(wxBitmap& bitmap) override;
    void end() override;
    wxSize size() const override;
    void setPen(const ColourRgba& colour, double width) override;
    void setBrush(const ColourRgba& colour) override;
    void setFont(const wxFont& font, const ColourRgba& colour) override;
    const wxFont& font() const override { return font_; }
    void clear() override;
    void fillRect(double x, double y, double width, double height) override;
    void strokeRect(double x, double y, double width, double height) override;
    void fillPolygon(const wxPoint2DDouble* points, std::size_t count) override;
    void strokePolygon(const wxPoint2DDouble* points, std::size_t count) override;
    void strokeLines(const wxPoint2DDouble* points, std::size_t count) override;
    void fillStrokePolygon(const wxPoint2DDouble* points, std::size_t count) override;
    void line(double x1, double y1, double x2, double y2) override;
    void drawBitmap(const wxBitmap& bitmap, double x, double y) override;
    void drawText(const wxString& text, double x, double y) override;
    void drawRotatedText(const wxString& text, double x, double y, double radians) override;
    wxSize textExtent(const wxString& text) override;
    int textHeight() override;
    void drawLine(int x1, int y1, const wxPoint& to) override;
    void strokeRectDC(const wxRect& rect) override;
    void fillRectDC(const wxRect& rect) override;
    void setClip(const wxRect& rect) override;
    void setTransform(double dx, double dy) override;

    // The graphics context of the current paint, or null.
    wxGraphicsContext* context() const { return gc_.get(); }

private:
    void polygon(const wxPoint2DDouble* points, std::size_t count, bool fill, bool stroke);
    void flush();

    wxMemoryDC dc_;
    std::unique_ptr<wxGraphicsContext> gc_;
    wxFont font_;
    wxPen pen_;
    wxBrush brush_;
};

} // namespace korr::gui::wx
