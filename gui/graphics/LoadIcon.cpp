/*
 * Turns image names into icons by wrapping a collection entry in layers of sources: the PNG, in
 * the dark theme often a theme-following layer, and outermost one that carries the name asked for.
 * The icon lookups share one silent search; FindPng adds a capped miss report on top, and loadIcon
 * adds the theme choice. The miss counter is the only state kept here, and it never goes down. The
 * block names are built from text alone, without the collection.
 */
#include "gui/graphics/LoadIcon.h"

#include "core/foundation/base/Exception.h"
#include "core/foundation/base/Logger.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/graphics/IconSources.h"

#include <atomic>

namespace korr::gui::wx {
namespace {

constexpr int kMaxReportedMisses = 1024;
std::atomic<int> reportedMisses{0};

// The resource lookup behind FindPng: empty when neither name exists.
Icon findResource(const std::string& name)
{
    const ResourceRegistry& images = imageCollection();
    // The first hit wins, so a plain name hides its "__" twin; the outer source keeps the name
    // asked for even when the twin is used.
    for (const std::string& stored : {name, "__" + name})
        if (images.find("png", stored)) {
            auto png = std::make_shared<IconSourcePngResource>(stored, &images);
            return Icon(std::make_shared<IconSourceResource>(png, String::fromUtf8(name)));
        }
    return Icon();
}

void reportMiss(const std::string& name)
{
    // A failed exchange reloads the count, so the cap is tested again; after the loop the count is
    // below the cap only when this call took a slot. At 1023 one more warning goes out, at 1024
    // none.
    int reported = reportedMisses.load();
    while (reported < kMaxReportedMisses &&
           !reportedMisses.compare_exchange_weak(reported, reported + 1)) {
    }
    if (reported < kMaxReportedMisses)
        logging::logWarning("FindPng: Resource not found: ", name);
}

} // namespace

Icon FindPng(const std::string& name)
{
    Icon icon = findResource(name);
    if (icon.isEmpty())
        reportMiss(name);
    return icon;
}

Icon FindPng(const char* name)
{
    return FindPng(std::string(name ? name : ""));
}

Icon FindPng(const String& name)
{
    return FindPng(name.toUtf8());
}

Icon loadIcon(const std::string& name)
{
    if (!isDarkTheme())
        return FindPng(name);
    // Searches without FindPng, so a missing dark variant is neither logged nor counted.
    if (Icon dark = findResource("dark-" + name); !dark.isEmpty())
        return dark;
    Icon found = FindPng(name);
    if (found.isEmpty())
        return Icon();
    // The stored name counts: "x.png" found as "__x.png" is never inverted.
    auto source = found.sharedSource();
    if (auto* named = dynamic_cast<IconSourceResource*>(source.get()))
        if (auto* png = dynamic_cast<IconSourcePngResource*>(named->inner().get());
            png && png->resourceName().starts_with("__"))
            return found;
    return Icon(std::make_shared<IconSourceResource>(
        std::make_shared<IconSourceAutoTheme>(std::move(source)), String::fromUtf8(name)));
}

Icon loadIconOrNone(const std::string& name)
{
    try {
        return loadIcon(name);
    } catch (const Exception&) {
        return Icon();
    }
}

wxBitmap loadBitmap(const std::string& name)
{
    std::string file = name;
    if (file.size() >= 4 && file.ends_with("_png"))
        file.replace(file.size() - 4, 4, ".png");
    return FindPng(file).bitmap(100);
}

const ResourceEntry* findImageEntry(const std::string& type, const std::string& name, int scale)
{
    return imageCollection().find(type, name, scale);
}

wxBitmapBundle loadIconBundle(const std::string& name)
{
    return toBitmapBundle(loadIcon(name));
}

std::string imageResourceName(const std::string& fileName, int scale, bool severalScales)
{
    std::string text = fileName;
    if (severalScales) {
        // The tag goes in before the escaping below, so its dot becomes "_n" too.
        const std::string tag = ".x" + std::to_string(scale);
        const std::size_t dot = text.rfind('.');
        text.insert(dot == std::string::npos ? text.size() : dot, tag);
    }
    static const char hex[] = "0123456789ABCDEF";
    std::string result = "IDR___";
    for (const char c : text) {
        // Unsigned, because a negative char would index outside the digit table; a space (0x20)
        // gives "_20".
        const auto u = static_cast<unsigned char>(c);
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            result += c;
        else if (c == '_')
            result += "__";
        else if (c == '-')
            result += "_m";
        else if (c == '.')
            result += "_n";
        else {
            result += '_';
            result += hex[u >> 4];
            result += hex[u & 15];
        }
    }
    return result;
}

int reportedImageMisses()
{
    return reportedMisses.load();
}

} // namespace korr::gui::wx
