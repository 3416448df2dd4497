#include "gui/widgets/testsupport/ThemeScope.h"

#include "gui/graphics/SystemColours.h"
#include "gui/widgets/NativeTheme.h"

namespace korr::testing {

ThemeScope::ThemeScope()
{
    const bool attachedBefore = gui::wx::appGraphics() != nullptr;
    modeBefore_ = gui::wx::themeMode();
    toolkitDarkBefore_ = gui::wx::toolkitDarkTheme();
    for (int entry = 0; entry < ui::kSystemColourCount; ++entry) {
        if (ui::hasSystemColourOverride(entry))
            overridesBefore_[std::size_t(entry)] = ui::systemColour(entry);
    }
    if (!attachedBefore)
        attachedOwn_.emplace(&own_);
}

ThemeScope::ThemeScope(int mode) : ThemeScope()
{
    apply(mode);
}

void ThemeScope::apply(int mode)
{
    toolkitReached_ = gui::wx::applyThemeMode(mode);
}

ThemeScope::~ThemeScope()
{
    if (attachedOwn_)
        attachedOwn_.reset();
    else
        gui::wx::setThemeMode(modeBefore_);
    gui::wx::setToolkitDarkTheme(toolkitDarkBefore_);
    ui::clearSystemColourOverrides();
    for (int entry = 0; entry < ui::kSystemColourCount; ++entry) {
        if (const auto& colour = overridesBefore_[std::size_t(entry)])
            ui::setSystemColourOverride(entry, *colour);
    }
    gui::wx::notifySystemColourChange();
}

} // namespace korr::testing
