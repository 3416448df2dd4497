#pragma once
// txcore::InstallEcuPageSearch: the install wizard's search page. Entering
// it (and "&Refresh") starts a new search from an empty list; leaving it
// (Back included) stops the search and waits for it. Each match becomes a
// row; the progress bar pulses while files are gathered and then follows
// the fraction examined. When the search ends the first row (newest file)
// is made current, and the errors met are shown once, together, under
// "Some errors occurred during the search:". The page is complete while a
// row is current; a double click on a row installs it. The list's column
// layout is read from the setting "InstallEcuSearch/cols" when the page is
// built and written back when it goes. Main thread only.
#include "core/foundation/base/String.h"
#include "core/foundation/signals/Signal.h"
#include "gui/windows/Wizard.h"
#include "platform/hooks/GlobalHook.h"

#include <memory>

namespace korr {
class Settings;
class SettingsProperty;
} // namespace korr

namespace korr::gui::wx {
class Button;
class Label;
class ProgressBar;
} // namespace korr::gui::wx

namespace txcore {

class InstallEcuSearch;
class InstallEcuSearchFlow;
class VdfSearchList;

class InstallEcuPageSearch : public korr::gui::wx::WizardPage
{
public:
    static constexpr int kProgressRange = 1000;

    explicit InstallEcuPageSearch(InstallEcuSearchFlow* flow);
    ~InstallEcuPageSearch() override;

    InstallEcuSearchFlow* flow() const;

    void onEnter() override;
    void onLeave(korr::gui::wx::WizardPage* next) override;
    bool isNextEnabled() override;

    void startSearch();
    void stopSearch();

    void onSearchFinished(bool completed);
    void onSearchError(const korr::String& text);
    void onSearchResult(const korr::String& path);
    // On every animation tick while the search runs (tests call it).
    void onProgressTick();

    VdfSearchList* list() const { return list_; }
    korr::gui::wx::Label* statusLabel() const { return status_; }
    korr::gui::wx::Label* currentFileLabel() const { return currentFile_; }
    korr::gui::wx::ProgressBar* progressBar() const { return progress_; }
    korr::gui::wx::Button* refreshButton() const { return refresh_; }
    InstallEcuSearch* search() const { return search_.get(); }
    bool completed() const { return completed_; }
    const korr::String& errorText() const { return errors_; }

    // A test seam: while a guard of NoAnimationTicksHook holds true, pages
    // that start a search do not follow the animation timer (tests tick
    // them themselves).
    struct NoAnimationTicksTag;
    using NoAnimationTicksHook = korr::GlobalHook<NoAnimationTicksTag, bool>;
    using NoAnimationTicksScope = NoAnimationTicksHook::Scope;

private:
    void endTicks();

    VdfSearchList* list_ = nullptr;
    korr::gui::wx::Label* status_ = nullptr;
    korr::gui::wx::Label* currentFile_ = nullptr;
    korr::gui::wx::ProgressBar* progress_ = nullptr;
    korr::gui::wx::Button* refresh_ = nullptr;
    std::unique_ptr<InstallEcuSearch> search_;
    bool completed_ = false;
    korr::String errors_;
    korr::SignalConnectionTemporary ticks_;
    // The grid's columns under "InstallEcuSearch/cols".
    std::shared_ptr<korr::SettingsProperty> columns_;
    // The flow's settings, kept: the flow is gone when the page goes.
    korr::Settings* settings_ = nullptr;
};

} // namespace txcore
