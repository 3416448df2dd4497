/*
 * Makes one-colour images in memory, registers them in an application state attached for the test,
 * reads bitmaps back and collects log lines. TestImages::add encodes a PNG and passes it to
 * addBytes, which keeps the bytes and registers an entry that points into them. LogLines shares
 * one vector with the policy its logger writes through.
 */
#include "gui/graphics/testsupport/TestImages.h"

#include "core/foundation/base/Logger.h"

#include <algorithm>
#include <stdexcept>
#include <wx/image.h>
#include <wx/mstream.h>

namespace korr::testing {

// The guard takes the address of graphics_, so graphics_ must stay declared before it: it is then
// built first and destroyed after the guard.
TestImages::TestImages() : attached_(&graphics_)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

TestImages::~TestImages() = default;

void TestImages::add(const std::string& name, int scale, const wxColour& colour)
{
    // Integer division rounds down: 125 gives 20 pixels, 150 gives 24.
    const int side = 16 * scale / 100;
    addBytes(name, scale, solidPng(side, side, colour));
}

void TestImages::addBytes(const std::string& name, int scale, std::string bytes)
{
    // The entry holds a bare pointer, so the bytes must not move. A deque leaves its elements in
    // place when it grows at the end; a vector would move the strings, and short ones keep their
    // characters inside the string object.
    const std::string& kept = blobs_.emplace_back(std::move(bytes));
    ResourceEntry entry;
    entry.kind = "png";
    entry.name = name;
    entry.scale = scale;
    entry.data = reinterpret_cast<const std::uint8_t*>(kept.data());
    entry.size = std::uint32_t(kept.size());
    graphics_.images.add(entry);
}

std::string solidPng(int w, int h, const wxColour& colour)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.SetAlpha();
    std::fill_n(image.GetAlpha(), std::size_t(w) * h, colour.Alpha());
    wxMemoryOutputStream out;
    if (!image.SaveFile(out, wxBITMAP_TYPE_PNG))
        throw std::runtime_error("solidPng: the PNG encoder failed");
    std::string bytes(out.GetLength(), '\0');
    out.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

wxBitmap solidBitmap(int w, int h, const wxColour& colour, unsigned char alpha)
{
    wxImage image(w, h);
    image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
    image.SetAlpha();
    std::fill_n(image.GetAlpha(), std::size_t(w) * h, alpha);
    return wxBitmap(image, 32);
}

wxColour colourAt(const wxBitmap& bitmap, int x, int y)
{
    // Converts the whole bitmap for a single pixel, which is costly in a loop; x and y must lie
    // within the bitmap.
    const wxImage image = bitmap.ConvertToImage();
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

int alphaAt(const wxBitmap& bitmap, int x, int y)
{
    const wxImage image = bitmap.ConvertToImage();
    return image.HasAlpha() ? image.GetAlpha(x, y) : 255;
}

bool samePixels(const wxBitmap& a, const wxBitmap& b)
{
    // Two invalid bitmaps count as different, and the size check keeps the comparison below within
    // both buffers.
    if (!a.IsOk() || !b.IsOk() || a.GetSize() != b.GetSize())
        return false;
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    const std::size_t n = std::size_t(x.GetWidth()) * std::size_t(x.GetHeight());
    // The colour data is three bytes per pixel with alpha held apart. Colours count even where
    // both pixels are fully transparent.
    if (!std::equal(x.GetData(), x.GetData() + 3 * n, y.GetData()))
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int ax = x.HasAlpha() ? x.GetAlpha()[i] : 255;
        const int ay = y.HasAlpha() ? y.GetAlpha()[i] : 255;
        if (ax != ay)
            return false;
    }
    return true;
}

namespace {

// The logger owns this policy, so the lines are held by shared ownership and do not depend on
// which side is destroyed first.
class Collect : public logging::LoggerPolicy
{
public:
    explicit Collect(std::shared_ptr<std::vector<std::string>> lines) : lines_(std::move(lines)) {}
    void write(const std::string& line) override { lines_->push_back(line); }
    void flush() override {}

private:
    std::shared_ptr<std::vector<std::string>> lines_;
};

} // namespace

LogLines::LogLines()
    : lines_(std::make_shared<std::vector<std::string>>()),
      logger_(std::make_unique<logging::Logger>(std::make_unique<Collect>(lines_)))
{}

LogLines::~LogLines() = default;

bool LogLines::contains(const std::string& part) const
{
    // The search is case-sensitive and within one line at a time, so text split over two writes is
    // not found.
    return std::any_of(lines_->begin(), lines_->end(), [&](const std::string& line) {
        return line.find(part) != std::string::npos;
    });
}

} // namespace korr::testing
