#include "app/installation/windows/InstallEcuPageSearch.h"

#include "app/installation/InstallEcuSearch.h"
#include "app/installation/VdfSearchResult.h"
#include "app/installation/windows/InstallEcuPageSearchSettings.h"
#include "app/installation/windows/InstallEcuSearchFlow.h"
#include "app/installation/windows/VdfSearchList.h"
#include "core/models/properties/GridLayoutSetting.h"
#include "core/models/properties/SettingsProperty.h"
#include "core/runtime/settings/Settings.h"
#include "gui/widgets/AnimTimer.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/windows/AppMessageBox.h"

#include <wx/sizer.h>

namespace txcore {

InstallEcuPageSearch::InstallEcuPageSearch(InstallEcuSearchFlow* flow)
    : korr::gui::wx::WizardPage(flow)
{
    using namespace korr::gui::wx;
    list_ = new VdfSearchList(this);
    status_ = new Label(this, korr::String());
    currentFile_ = new Label(this, korr::String(), wxST_ELLIPSIZE_MIDDLE);
    progress_ = new ProgressBar(this, wxID_ANY, kProgressRange);
    refresh_ = new Button(this, korr::translate("&Refresh"));

    const int border = FromDIP(8);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(progress_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, border);
    bottom->Add(refresh_, 0);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(new Label(this, korr::translate("Search Results.")), 0, wxALL, border);
    column->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT, border);
    column->Add(status_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(currentFile_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, border);
    column->Add(bottom, 0, wxEXPAND | wxALL, border);
    SetSizer(column);

    columns_ = korr::gridLayoutSetting(*list_, L"InstallEcuSearch/cols");
    settings_ = flow->settings();
    if (settings_)
        columns_->load(*settings_);

    refresh_->clicked.connect(this, [this] { startSearch(); });
    list_->selectionChanged.connect(this, [this](bool) { updateWizardButtons(); });
    list_->doubleClicked.connect(this, [this](korr::ModelIndex) {
        if (isNextEnabled())
            wizard()->goNext();
    });
}

InstallEcuPageSearch::~InstallEcuPageSearch()
{
    stopSearch();
    if (settings_)
        columns_->save(*settings_);
}

InstallEcuSearchFlow* InstallEcuPageSearch::flow() const
{
    return static_cast<InstallEcuSearchFlow*>(wizard());
}

void InstallEcuPageSearch::onEnter()
{
    startSearch();
}

void InstallEcuPageSearch::onLeave(korr::gui::wx::WizardPage*)
{
    stopSearch();
}

bool InstallEcuPageSearch::isNextEnabled()
{
    return list_->currentRow() >= 0;
}

void InstallEcuPageSearch::startSearch()
{
    stopSearch();
    list_->clearResults();
    errors_.clear();
    completed_ = false;
    progress_->setValue(0);
    InstallEcuPageSearchSettings* settings = flow()->settingsPage();
    const bool recursive = settings->recursive();
    search_ = std::make_unique<InstallEcuSearch>(flow()->services());
    search_->finished.connect(this, [this](bool completed) { onSearchFinished(completed); });
    search_->error.connect(this, [this](const korr::String& text) { onSearchError(text); });
    search_->status.connect(this, [this](const korr::String& text) { status_->SetLabel(text); });
    search_->matchFound.connect(this, [this](const korr::String& path) { onSearchResult(path); });
    if (!NoAnimationTicksHook::get())
        ticks_ = korr::gui::wx::AnimTimer::shared()->connect([this] { onProgressTick(); });
    if (settings->useDefaultFolders())
        search_->start(flow()->defaultFolders(), settings->identity(), recursive);
    else
        search_->start(settings->searchFolder(), settings->identity(), recursive);
    updateWizardButtons();
}

void InstallEcuPageSearch::stopSearch()
{
    endTicks();
    if (!search_)
        return;
    search_->stop();
    progress_->setValue(0);
    search_.reset();
}

void InstallEcuPageSearch::endTicks()
{
    ticks_.disconnect();
    ticks_ = korr::SignalConnectionTemporary();
}

void InstallEcuPageSearch::onSearchError(const korr::String& text)
{
    errors_ += text + L"\n";
}

void InstallEcuPageSearch::onSearchResult(const korr::String& path)
{
    list_->addResult(VdfSearchResult(path, *flow()->services()));
}

void InstallEcuPageSearch::onProgressTick()
{
    if (!search_)
        return;
    const double progress = search_->progress();
    if (progress < 0)
        progress_->pulse();
    else
        progress_->setValue(static_cast<int>(kProgressRange * progress));
    currentFile_->SetLabel(search_->currentFile());
}

void InstallEcuPageSearch::onSearchFinished(bool completed)
{
    completed_ = completed;
    currentFile_->SetLabel(korr::String());
    progress_->setValue(kProgressRange);
    endTicks();
    const int rows = list_->results().count();
    if (list_->currentRow() < 0 && rows > 0)
        list_->selectFirstRow();
    updateWizardButtons();
    if (flow()->skipSettings()) {
        if (rows == 0) {
            wizard()->reject();
            return;
        }
        if (allResultsIdentical(list_->results())) {
            wizard()->goNext();
            return;
        }
    }
    if (!errors_.empty()) {
        korr::gui::wx::ButtonDescription ok;
        ok.id = wxID_OK;
        korr::gui::wx::AppDetailedMessageBox(
            korr::translate("Some errors occurred during the search:"), errors_, wxICON_WARNING,
            {ok});
    }
}

} // namespace txcore
