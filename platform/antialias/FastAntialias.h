#pragma once
// Stands in for the platform's high-speed smoothing of a graphics context:
// while a FastAntialias lives, the Cairo context it was given (a cairo_t*, as
// the GUI library's graphics context gives it natively) strokes and fills
// with Cairo's fast anti-aliasing. Edges stay smoothed, from a cheaper
// coverage estimate: a long polyline with a wide pen strokes in about a third
// of the time. When the object goes, the context's previous mode comes back,
// so the graphics context's own record of its mode stays true and text and
// other shapes draw as before.
//
// The public face takes the context as a plain pointer, so callers need no
// Cairo headers. A null context does nothing. Main thread only (the context
// belongs to a paint).
namespace korr::platform {

class FastAntialias
{
public:
    explicit FastAntialias(void* cairoContext);
    ~FastAntialias();
    FastAntialias(const FastAntialias&) = delete;
    FastAntialias& operator=(const FastAntialias&) = delete;

private:
    void* context_ = nullptr;
    int previous_ = 0;
};

} // namespace korr::platform
