#pragma once
// The text the toolkit measures a digit by, "8", and its width and height in
// a context's current font. The text is a plain constant, so nothing of the
// GUI library is built for it before the application. Main thread only (the
// context's).
class wxDC;

namespace korr::gui::wx {

inline constexpr wchar_t kMeasuringText[] = L"8";

// The width and the height of kMeasuringText in the context's font.
int digitWidth(wxDC& dc);
int digitHeight(wxDC& dc);

} // namespace korr::gui::wx
