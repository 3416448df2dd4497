/*
 * Keeps two maps in step: names_ leads from a window's run-time type to the name written for it,
 * and byLowerName_ from a folded name to the type and factory that read it. archiveWindow takes
 * one of two paths by the archive's direction, and in both the class name passes before
 * serializeView handles the content. Registration has to come first, since an unregistered window
 * cannot be written and an unregistered name gives null. The rounding and log helpers share
 * nothing with the registry.
 */
#include "app/views/ViewRegistry.h"

#include "app/docking/model/DockArchive.h"
#include "app/docking/model/DockedWindowTarget.h"
#include "app/docking/model/WindowArchiveScope.h"
#include "app/views/AppView.h"
#include "core/foundation/archive/Archive.h"
#include "core/foundation/archive/ArchiveException.h"
#include "core/foundation/base/Logger.h"

#include <wx/window.h>

#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>

namespace korr {

namespace {

String typeName(const std::type_info& type)
{
    int status = 0;
    // __cxa_demangle returns a malloc'ed buffer, hence std::free as the deleter; when it fails the
    // mangled name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return String::fromUtf8(status == 0 && name ? name.get() : type.name());
}

} // namespace

String lowerAscii(const String& name)
{
    String lower = name;
    for (auto it = lower.begin(); it != lower.end(); ++it) {
        const wxUniChar c = *it;
        if (c >= 'A' && c <= 'Z')
            *it = wxUniChar(c.GetValue() - 'A' + 'a');
    }
    return lower;
}

ViewRegistry& ViewRegistry::instance()
{
    static ViewRegistry registry;
    return registry;
}

void ViewRegistry::registerView(std::type_index type, const String& name, Factory factory)
{
    const String lower = lowerAscii(name);
    // The type is written under its new name; an earlier name of the type
    // still reads, so layouts written before keep their views. A name taken
    // over by another type is no longer written for the type that had it, so
    // that a written name always reads back as the class that wrote it.
    if (const auto it = byLowerName_.find(lower);
        it != byLowerName_.end() && it->second.type != type) {
        // If a type was registered as Gauge and then as Dial, another type taking gauge finds Dial
        // here, so the first type keeps its written name.
        const auto named = names_.find(it->second.type);
        if (named != names_.end() && lowerAscii(named->second) == lower)
            names_.erase(named);
    }
    names_.insert_or_assign(type, name);
    byLowerName_.insert_or_assign(lower, Entry{type, name, std::move(factory)});
}

String ViewRegistry::nameOf(const wxWindow* window) const
{
    if (!window)
        return String();
    // Dereferencing gives the dynamic type, matched exactly: a class derived from a registered one
    // gets no name until it is registered itself.
    const auto it = names_.find(std::type_index(typeid(*window)));
    return it == names_.end() ? String() : it->second;
}

bool ViewRegistry::isRegistered(const String& name) const
{
    return byLowerName_.count(lowerAscii(name)) != 0;
}

void ViewRegistry::archiveWindow(Archive& archive, wxWindow*& window, wxWindow* parent)
{
    if (!archive.loading()) {
        String name = nameOf(window);
        if (name.empty())
            throw ArchiveException(String(translate(String("Unrecognized type when writing, '%1'")))
                                       .arg(window ? typeName(typeid(*window)) : String("null")));
        txcore::transferDockAttribute(archive, L"class", name);
        serializeView(archive, window);
        return;
    }
    // Cleared before reading, so an exception leaves the caller with null and not with its earlier
    // window.
    window = nullptr;
    String name;
    txcore::transferDockAttribute(archive, L"class", name);
    window = createView(archive, name, parent);
}

wxWindow* ViewRegistry::makeView(const String& name, wxWindow* parent)
{
    const auto it = byLowerName_.find(lowerAscii(name));
    // An entry with an empty factory counts as unknown, since calling an empty std::function
    // throws.
    if (it == byLowerName_.end() || !it->second.factory)
        return nullptr;
    return it->second.factory(parent);
}

wxWindow* ViewRegistry::createView(Archive& archive, const String& name, wxWindow* parent)
{
    lastKey_ = lowerAscii(name);
    const auto it = byLowerName_.find(lastKey_);
    if (it == byLowerName_.end() || !it->second.factory)
        return nullptr;
    wxWindow* window = it->second.factory(parent);
    if (!window)
        return nullptr;
    try {
        serializeView(archive, window);
    } catch (...) {
        // The parent already holds the new window as a child, so without this a half-read view
        // would stay in the tree.
        window->Destroy();
        throw;
    }
    return window;
}

void ViewRegistry::serializeView(Archive& archive, wxWindow* window)
{
    auto* view = dynamic_cast<txcore::AppView*>(window);
    if (!view)
        throw ArchiveException(
            String(translate(String("Cannot serialize non AppView derived windows."))));
    txcore::WindowArchiveScope scope(archive, window);
    view->serialize(archive);
}

void archiveViewWindow(Archive& archive, wxWindow*& window, wxWindow* parent)
{
    ViewRegistry::instance().archiveWindow(archive, window, parent);
}

double roundToSignificant(double value, int digits)
{
    // The logarithm of zero is minus infinity, so zero, infinities and NaN are returned unchanged.
    if (value == 0 || !std::isfinite(value))
        return value;
    // For 1234.5 and 3 digits the scale is 10000: 0.12345 becomes 123.45, then 123, then 1230.
    // copysign makes the quotient positive for negative values too, and the last product restores
    // the sign.
    const double scale =
        std::copysign(std::pow(10.0, std::floor(std::log10(std::fabs(value))) + 1), value);
    const double factor = std::pow(10.0, digits);
    return std::round(value / scale * factor) / factor * scale;
}

void traceSse2Support()
{
    logging::Logger* logger = logging::globalLogger();
    if (!logger)
        return;
#if defined(__x86_64__) || defined(__i386__)
    const int supported = __builtin_cpu_supports("sse2") ? 1 : 0;
#else
    const int supported = 0;
#endif
    logger->writeParts(logging::Level::Info, "SSE2 Supported: ", supported);
    logger->flush();
}

} // namespace korr
