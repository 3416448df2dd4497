#pragma once
// txcore::TabButtonSet: the tab buttons of one ECU definition, each a layout
// file the user opens with one click from the tool bar or the "Layout File
// Buttons" menu. The buttons are kept per definition in the user data
// folder ("tab_buttons/tab_buttons.<ECU>[.<version>].qtb"); this form reads
// no file yet and is an empty set, which the frame shows as no buttons.
// A plain value; main thread only (the icons).
#include "core/foundation/base/String.h"
#include "gui/graphics/Icon.h"

#include <memory>
#include <vector>

namespace vellora {
class Vdf;
}

namespace txcore {

struct TabButton
{
    korr::String path;
    korr::gui::wx::Icon icon;
};

class TabButtonSet
{
public:
    // The set of the definition: empty until the buttons' file is read.
    static std::unique_ptr<TabButtonSet> loadFor(const vellora::Vdf& definition);
    // The file of the definition's buttons: "tab_buttons." + the trimmed
    // ECU name + ("." + the version text when there is one) + ".qtb" in the
    // user data folder's "tab_buttons".
    static korr::String filePath(const vellora::Vdf& definition);
    // The label of a button: the layout file's name without any extension
    // ("Fuel" for ".../Fuel.ECU.1.2.qxt"), blanks trimmed.
    static korr::String buttonLabel(const korr::String& path);

    const std::vector<TabButton>& buttons() const { return buttons_; }
    std::vector<TabButton>& buttons() { return buttons_; }

private:
    std::vector<TabButton> buttons_;
};

} // namespace txcore
