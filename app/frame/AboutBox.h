#pragma once
// txcore::AboutBox: the modal "About" window of the program: its logo, name
// and version, the versions of the build and of the main libraries it is
// built with, the legal notice of the program's version record and a
// "View Licenses" button that opens the folder of licence texts installed
// beside the program. It has no other state. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Dialog.h"
#include "platform/hooks/GlobalHook.h"

#include <wx/font.h>

#include <array>
#include <string>
#include <vector>

namespace korr::gui::wx {
class Button;
class ImageWidget;
class Label;
class LabelDivider;
} // namespace korr::gui::wx

namespace txcore {

// What the versions text lists.
struct AboutVersions
{
    // Major, minor, release and build of the program's file version.
    std::array<unsigned, 4> program{};
    korr::String buildDateTime;
    // The header text of the newest definition version the reader takes.
    korr::String definitionVersion;
    // Major, minor and release of the storage library file (0 when it has
    // no version record or is absent).
    std::array<unsigned, 3> storage{};
    std::array<unsigned, 3> gui{};
    std::array<unsigned, 3> boost{};
    korr::String scriptEngine;
};

// The versions of the running program and of the libraries it is built with.
AboutVersions currentAboutVersions();

// The box's versions text, lines in this order, each but the last ending in
// a line feed: the version and build date, the supported definition
// version, the storage library's, the GUI library's, Boost's and the
// JavaScript engine's.
korr::String aboutVersionText(const AboutVersions& versions);
korr::String aboutVersionText();

// The heading of the about box and the start page: "%0 %1.%2.%3" with the
// product name and the program's major, minor and release numbers.
korr::String productHeading(const std::array<unsigned, 4>& program);
// "Segoe UI SemiLight" at 20 points when the system has that face, else a
// 20-point Swiss face of normal style and weight in the default GUI face.
wxFont productHeadingFont();

// The margin between the box's items: 10 pixels at the DPI percentage.
int aboutMargin(int dpiPercent);

class AboutBox : public korr::gui::wx::Dialog
{
public:
    // What opens the licences folder (tests record it); empty: the
    // desktop's file manager, started by argument vector.
    struct LauncherTag;
    using LauncherHook = korr::GlobalHook<LauncherTag, bool(const korr::String& folder)>;

    explicit AboutBox(wxWindow* parent);

    // The "licenses" folder beside the running program.
    const korr::String& licensesFolder() const { return licensesFolder_; }
    void viewLicenses();

    korr::gui::wx::ImageWidget* logo() const { return logo_; }
    korr::gui::wx::Label* heading() const { return heading_; }
    korr::gui::wx::Label* versions() const { return versions_; }
    korr::gui::wx::Button* licensesButton() const { return licensesButton_; }
    korr::gui::wx::Label* legalNotice() const { return legal_; }
    int margin() const { return margin_; }

private:
    korr::gui::wx::ImageWidget* logo_ = nullptr;
    korr::gui::wx::Label* heading_ = nullptr;
    korr::gui::wx::Label* versions_ = nullptr;
    korr::gui::wx::Button* licensesButton_ = nullptr;
    korr::gui::wx::LabelDivider* dividers_[2] = {};
    korr::gui::wx::Label* legal_ = nullptr;
    korr::String licensesFolder_;
    int margin_ = 10;
};

} // namespace txcore
