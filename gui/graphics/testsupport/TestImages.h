#pragma once
// Test helpers for icons. An image collection of a test's own, attached as the application's state
// while it lives (the one attached before comes back at the end): solid
// square PNG images registered by name and scale, in the light theme until a
// test switches it; solid bitmaps and their pixels; the program log's lines.
#include "core/foundation/base/Logger.h"
#include "gui/graphics/AppGraphics.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>
#include <wx/bitmap.h>
#include <wx/colour.h>

namespace korr::testing {

class TestImages
{
public:
    TestImages();
    ~TestImages();
    TestImages(const TestImages&) = delete;
    TestImages& operator=(const TestImages&) = delete;

    // A PNG of 16 × 16 pixels at 100 % (16 · scale / 100 at `scale`) in one
    // opaque colour, registered as the "png" image `name` at that scale.
    void add(const std::string& name, int scale, const wxColour& colour);
    // The same with bytes of its own (any content, PNG or not).
    void addBytes(const std::string& name, int scale, std::string bytes);

    const ResourceRegistry& collection() const { return graphics_.images; }
    gui::wx::AppGraphics& graphics() { return graphics_; }

private:
    gui::wx::AppGraphics graphics_;
    gui::wx::AppGraphicsHook::Scope attached_;
    std::deque<std::string> blobs_;
};

// The bytes of a PNG of w × h pixels in one colour (alpha included).
std::string solidPng(int w, int h, const wxColour& colour);

// A 32-bit bitmap of w × h pixels in one colour and alpha.
wxBitmap solidBitmap(int w, int h, const wxColour& colour, unsigned char alpha = 255);
// A pixel's red, green and blue, and its alpha (255 without alpha).
wxColour colourAt(const wxBitmap& bitmap, int x, int y);
int alphaAt(const wxBitmap& bitmap, int x, int y);
// Both valid, of one size, and alike in every pixel's colour and alpha (255
// without alpha).
bool samePixels(const wxBitmap& a, const wxBitmap& b);

// The lines the program log writes while the scope lives (a log of its
// own, removed at the end).
class LogLines
{
public:
    LogLines();
    ~LogLines();
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    const std::vector<std::string>& lines() const { return *lines_; }
    // True when a line holds `part`.
    bool contains(const std::string& part) const;

private:
    std::shared_ptr<std::vector<std::string>> lines_;
    logging::ScopedGlobalLogger logger_;
};

} // namespace korr::testing
