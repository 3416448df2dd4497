#pragma once
// The start page ("Quick Start"): a small floating window over the main
// frame with the first steps of a session (help, the ECU connection
// settings, connecting, the maker's website and the recent files) and the
// two start-up options. The program keeps at most one; it closes itself
// when the user opens a file or connects. Main thread only.
#include "core/foundation/base/String.h"
#include "gui/widgets/Panel.h"
#include "gui/windows/Frame.h"

#include <array>

namespace korr {
class RecentFileList;
class UserSettings;
} // namespace korr

namespace korr::gui::wx {
class CheckBox;
class Hyperlink;
class Label;
} // namespace korr::gui::wx

namespace txcore {

class AppMainFrame;

// The address behind "Visit the KORR Website" unless the user settings
// hold another under kMakerWebsiteKey.
inline constexpr const char* kDefaultMakerWebsite = "https://www.korr.example/";
inline constexpr const char* kMakerWebsiteKey = "StartPage/website";

class StartPagePanel : public korr::gui::wx::Panel
{
public:
    static constexpr int kRecentLinks = 7;

    // `frame` gives the commands, the mediator and the user settings.
    StartPagePanel(wxWindow* parent, AppMainFrame* frame);

    // Shows the first seven recent files (name as label, path as tooltip
    // and target) and hides the links without one.
    void fillRecentFiles();
    // A recent-file link's click: opens its target and closes the page.
    void openRecent(int index);

    korr::gui::wx::Hyperlink* helpLink() const { return helpLink_; }
    korr::gui::wx::Hyperlink* settingsLink() const { return settingsLink_; }
    korr::gui::wx::Hyperlink* connectLink() const { return connectLink_; }
    korr::gui::wx::Hyperlink* webLink() const { return webLink_; }
    korr::gui::wx::Hyperlink* recentLink(int i) const { return recent_[std::size_t(i)]; }
    korr::gui::wx::CheckBox* showAtStartup() const { return showAtStartup_; }
    korr::gui::wx::CheckBox* openLastAtStartup() const { return openLast_; }

private:
    AppMainFrame* frame_ = nullptr;
    korr::String heading_;
    korr::gui::wx::Label* headingLabel_ = nullptr;
    korr::gui::wx::Hyperlink* helpLink_ = nullptr;
    korr::gui::wx::Hyperlink* settingsLink_ = nullptr;
    korr::gui::wx::Hyperlink* connectLink_ = nullptr;
    korr::gui::wx::Hyperlink* webLink_ = nullptr;
    korr::gui::wx::Label* recentLabel_ = nullptr;
    std::array<korr::gui::wx::Hyperlink*, kRecentLinks> recent_{};
    korr::gui::wx::CheckBox* showAtStartup_ = nullptr;
    korr::gui::wx::CheckBox* openLast_ = nullptr;
    korr::RecentFileList* recentList_ = nullptr;
};

class StartPageFrame : public korr::gui::wx::Frame
{
public:
    explicit StartPageFrame(AppMainFrame* parent);
    StartPagePanel* panel() const { return panel_; }
    // The client size the frame was fitted to; it keeps it (see keepFitted).
    wxSize fittedClientSize() const { return fitted_; }

private:
    // A window manager that reports its decorations only once the frame is
    // shown takes them out of the fitted size, cutting off the bottom of
    // the page: the frame then fits its client to the page again.
    void keepFitted();

    StartPagePanel* panel_ = nullptr;
    wxSize fitted_;
    bool fitting_ = false;
};

// The live start page, or null.
StartPageFrame* startPageFrame();
// Asks a live start page to close (a close that can be vetoed); nothing
// without one.
void closeStartPage();
// Makes `page` the one start page (the frame's showStartPage).
void setStartPageFrame(StartPageFrame* page);

} // namespace txcore
