#pragma once
// Test helpers of the colour tests: an observer that records what it is
// told, and a scope that installs a system colour hook.
#include "core/foundation/ui/ColourGroups.h"
#include "core/foundation/ui/IColourObserver.h"
#include "core/foundation/ui/IColourSource.h"
#include "core/foundation/ui/SystemColour.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace korr::testing {

constexpr ColourRgba rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255)
{
    return ColourRgba{r, g, b, a};
}

class ColourRecorder : public gui::wx::IColourObserver
{
public:
    struct Notice
    {
        gui::wx::IColourSource* source;
        bool replaced;
        gui::wx::IColourSource* replacement;
    };

    void onColourChanged(gui::wx::IColourSource* source) override
    {
        log.push_back({source, false, nullptr});
        if (onChanged)
            onChanged(source);
    }
    void onColourSourceReplaced(gui::wx::IColourSource* old,
                                gui::wx::IColourSource* replacement) override
    {
        log.push_back({old, true, replacement});
    }

    int changes(const gui::wx::IColourSource* source) const
    {
        return int(std::count_if(log.begin(), log.end(), [source](const Notice& n) {
            return !n.replaced && n.source == source;
        }));
    }
    void clear() { log.clear(); }

    std::vector<Notice> log;
    std::function<void(gui::wx::IColourSource*)> onChanged;
};

// Installs a system colour hook while it lives and tells the System group
// of each change of hook.
class SystemColours
{
public:
    explicit SystemColours(ui::SystemColourSource source)
        : source_(std::in_place, std::move(source))
    {
        gui::wx::ColourGroupSystem::instance().notifyChanged();
    }
    ~SystemColours()
    {
        source_.reset();
        gui::wx::ColourGroupSystem::instance().notifyChanged();
    }
    SystemColours(const SystemColours&) = delete;
    SystemColours& operator=(const SystemColours&) = delete;

    void install(ui::SystemColourSource source)
    {
        source_.reset();
        source_.emplace(std::move(source));
        gui::wx::ColourGroupSystem::instance().notifyChanged();
    }

private:
    std::optional<ui::SystemColourHook::Scope> source_;
};

} // namespace korr::testing
