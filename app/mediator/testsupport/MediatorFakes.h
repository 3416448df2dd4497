#pragma once
// What the mediator's tests share: a host (the application's services, the
// main frame and the calibration-file policy) and dialogs that record what
// the mediator asks of them, a progress view, a plain non-modal window, a
// fake clock and a comms engine that connects at once and records what
// reaches it.
#include "app/mediator/AppServices.h"
#include "app/mediator/EcuMediator.h"
#include "app/mediator/ICalibrationFilePolicy.h"
#include "app/mediator/IMediatorDialogs.h"
#include "app/mediator/IMediatorFrameHost.h"

#include "core/foundation/ui/DialogAnswer.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "ecu/commsapi/Comms.h"
#include "ecu/commsapi/CommsFactory.h"
#include "ecu/commsapi/Operation.h"
#include "ecu/commsapi/testsupport/NullComms.h"

#include <functional>
#include <memory>
#include <vector>

namespace mediatortest {

using korr::DialogAnswer;

// The application, its main frame and its file policy in one: the services
// record the mediator is made with comes from the members (the saves, the
// capture's clears and the unattended answers are read at each call), the
// frame counts its refreshes, and posted calls wait until the test runs them.
class FakeHost : public IMediatorFrameHost, public ICalibrationFilePolicy
{
public:
    AppServices appServices()
    {
        AppServices record(*appStore, *userStore);
        record.saveUserSettings = [this] { ++userSettingsSaves; };
        record.ecuServices = services;
        record.installHandler = installs;
        record.commandHistory = commandHistory;
        record.clearCommsCapture = [this] { ++captureClears; };
        record.messageBoxesSuppressed = [this] { return suppressed; };
        record.unattendedAnswerFlags = [this] { return answerFlags; };
        return record;
    }

    void refreshCommands() override { ++commandRefreshes; }
    void refreshTitle() override { ++titleRefreshes; }
    void setStatusProgress(double fraction) override { progress.push_back(fraction); }
    void showNoEthernetRepliesHint() override { ++noReplyHints; }
    void postToMainThread(std::function<void()> call) override
    {
        posted.push_back(std::move(call));
    }
    // Runs the calls posted so far (calls they post wait for the next run).
    void runPosted()
    {
        auto calls = std::move(posted);
        posted.clear();
        for (auto& call : calls)
            call();
    }

    korr::MemorySettings settings;
    // The application settings and the user settings: both `settings`
    // unless a test hands in other stores.
    korr::ISettings* appStore = &settings;
    korr::ISettings* userStore = &settings;
    vellora::EcuServicesPtr services;
    vellora::EcuInstallHandler* installs = nullptr;
    korr::CommandHistory* commandHistory = nullptr;
    bool suppressed = false;
    unsigned answerFlags = 0;
    int userSettingsSaves = 0;
    int captureClears = 0;
    int commandRefreshes = 0;
    int titleRefreshes = 0;
    int noReplyHints = 0;
    std::vector<double> progress;
    std::vector<std::function<void()>> posted;
};

// A window that dies when it closes.
class FakeWindow : public IMediatorWindow
{
public:
    void requestClose() override
    {
        ++closes;
        if (closeDestroys)
            delete this;
    }
    void raise() override { ++raises; }
    int closes = 0;
    int raises = 0;
    bool closeDestroys = true;
};

class FakeProgressView : public IEcuProgressView
{
public:
    explicit FakeProgressView(vellora::TransactionSignals signals) : signals(std::move(signals))
    {
        this->signals.completed->connect(this, [this](vellora::EcuError code) {
            done = true;
            results.push_back(code);
        });
    }
    bool isDone() const override { return done; }
    void show() override { shown = true; }
    korr::DialogAnswer showModal() override { return modalResult; }
    void abort() override { ++aborts; }
    bool stayOpen() const override { return keepOpen; }
    void clearStayOpen() override { keepOpen = false; }
    void requestClose() override { delete this; }
    korr::Signal<>* changeConnectionClicked() override { return &changeConnection; }

    vellora::TransactionSignals signals;
    bool done = false;
    bool shown = false;
    bool keepOpen = false;
    korr::DialogAnswer modalResult = korr::DialogAnswer::Ok;
    int aborts = 0;
    std::vector<vellora::EcuError> results;
    korr::Signal<> changeConnection;
};

class FakeDialogs : public IMediatorDialogs
{
public:
    ~FakeDialogs() override
    {
        for (auto& view : views)
            if (view)
                delete view.get();
        for (auto* window : {wentOffline.get(), epk.get(), secured.get(), portSelection.get()})
            delete window;
    }
    IEcuProgressView* createProgressDialog(const korr::String& message, vellora::EcuTransaction*,
                                           const vellora::TransactionSignals& signals) override
    {
        messages.push_back(message);
        auto* view = new FakeProgressView(signals);
        views.emplace_back(view);
        return view;
    }
    void destroyProgressDialog(IEcuProgressView* dialog) override { delete dialog; }
    bool confirmSafetyWarning() override
    {
        ++safetyWarnings;
        return safetyAnswer;
    }
    void showError(const korr::String& text) override { errors.push_back(text); }
    // Every text put on the clipboard, in order.
    bool setClipboardText(const korr::String& text) override
    {
        clipboardTexts.push_back(text);
        return true;
    }
    std::vector<korr::String> clipboardTexts;
    // The log download window the test makes; none when unset.
    std::function<IMediatorWindow*()> logDownloadWindow;
    IMediatorWindow* openLogDownloadDialog() override
    {
        return logDownloadWindow ? logDownloadWindow() : nullptr;
    }
    IMediatorWindow* openPortSelection(std::function<void()> accepted) override
    {
        portAccepted = std::move(accepted);
        portSelection = new FakeWindow;
        return portSelection.get();
    }
    void addCommsFailure(const vellora::Operation& request, const vellora::Vdf*) override
    {
        failures.push_back(request.error);
    }
    IMediatorWindow* showWentOffline(const korr::String&,
                                     std::function<void(korr::DialogAnswer, bool)> closed) override
    {
        ++wentOfflineShown;
        wentOfflineClosed = std::move(closed);
        wentOffline = new FakeWindow;
        return wentOffline.get();
    }
    IMediatorWindow* showEpkFailure(std::function<void(korr::DialogAnswer)> closed) override
    {
        ++epkShown;
        epkClosed = std::move(closed);
        epk = new FakeWindow;
        return epk.get();
    }
    IMediatorWindow* postSecuredNotification(std::function<void()> reconnect) override
    {
        ++securedPosted;
        securedReconnect = std::move(reconnect);
        secured = new FakeWindow;
        return secured.get();
    }
    // Closes the "ECU Went Offline" dialog with the button.
    void closeWentOffline(korr::DialogAnswer button, bool ticked)
    {
        if (wentOfflineClosed)
            wentOfflineClosed(button, ticked);
        if (wentOffline)
            wentOffline->requestClose();
    }
    FakeProgressView* view(std::size_t i) { return static_cast<FakeProgressView*>(views[i].get()); }

    std::vector<korr::GuardedPtr<IEcuProgressView>> views;
    std::vector<korr::String> messages;
    int safetyWarnings = 0;
    bool safetyAnswer = true;
    std::vector<korr::String> errors;
    std::vector<vellora::EcuError> failures;
    std::function<void()> portAccepted;
    korr::GuardedPtr<FakeWindow> portSelection;
    int wentOfflineShown = 0;
    std::function<void(korr::DialogAnswer, bool)> wentOfflineClosed;
    korr::GuardedPtr<FakeWindow> wentOffline;
    int epkShown = 0;
    std::function<void(korr::DialogAnswer)> epkClosed;
    korr::GuardedPtr<FakeWindow> epk;
    int securedPosted = 0;
    std::function<void()> securedReconnect;
    korr::GuardedPtr<FakeWindow> secured;
};

// Milliseconds that move only when the test moves them; pauses move them.
struct FakeClock
{
    std::int64_t now = 0;
    std::vector<int> pauses;
    EcuMediator::Clock clock()
    {
        return {[this] { return now; }, [this](int ms) { pauses.push_back(ms); }};
    }
};

// An engine that is connected as soon as it is asked, disconnected as soon
// as it is told, and records the rates and disconnects that reach it.
class FakeComms : public vellora::test::NullComms
{
public:
    struct Record
    {
        std::vector<double> rates;
        int disconnects = 0;
        int waitingDisconnects = 0;
    };
    explicit FakeComms(std::shared_ptr<Record> record) : record_(std::move(record)) {}
    vellora::EcuError connect() override
    {
        publishedStatus_ = kStatusConnected;
        return 0;
    }
    void disconnect(vellora::DisconnectMode how) override
    {
        ++record_->disconnects;
        publishedStatus_ = 0;
        if (how == vellora::DisconnectMode::StopAndWait)
            ++record_->waitingDisconnects;
    }
    void setMeasurementRate(double rate) override { record_->rates.push_back(rate); }

private:
    std::shared_ptr<Record> record_;
};

class FakeCommsFactory : public vellora::CommsFactory
{
public:
    std::unique_ptr<vellora::Comms> createComms(const vellora::CommsOwner&) override
    {
        return std::make_unique<FakeComms>(record);
    }
    std::shared_ptr<FakeComms::Record> record = std::make_shared<FakeComms::Record>();
};

// ---- Calibration files: a host and dialogs that answer the file prompts ----

class FileHost : public FakeHost
{
public:
    korr::String calibrationsFolder() override { return folder; }
    void addRecentFile(const korr::String& path) override { recentFiles.push_back(path); }
    bool keepCalNameAndFileNameSame() override { return keepNamesSame; }

    korr::String folder;
    std::vector<korr::String> recentFiles;
    bool keepNamesSame = false;
};

// Answers task dialogs from a list (then Cancel) and the browser with a
// fixed path (empty: cancelled); records what it was shown.
class FileDialogs : public FakeDialogs
{
public:
    korr::DialogAnswer showTaskDialog(const TaskPrompt& prompt) override
    {
        taskDialogs.push_back(prompt);
        if (answers.empty())
            return korr::DialogAnswer::Cancel;
        const korr::DialogAnswer answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    korr::String browseCalibration(CalibrationBrowseMode mode, const korr::String& title,
                                   const korr::String& proposal, korr::String* description) override
    {
        browses.push_back({mode, title, proposal});
        if (description && !editedName.empty())
            *description = editedName;
        return browserChoice;
    }
    bool askYesNo(const korr::String& text) override
    {
        questions.push_back(text);
        return yes;
    }
    void showWarning(const korr::String& text) override { warnings.push_back(text); }
    korr::String scanForCalibration(vellora::ICalibration&, int mode) override
    {
        scans.push_back(mode);
        return scanChoice;
    }
    std::vector<int> scans;
    korr::String scanChoice;
    void
    openNewCalWizard(const vellora::EcuIdentity* identity,
                     std::function<void(std::function<std::shared_ptr<vellora::Calibration>()>)>
                         finished) override
    {
        ++wizards;
        wizardFinished = std::move(finished);
    }
    korr::DialogAnswer runConvertWizard(int mode, vellora::Calibration*) override
    {
        converts.push_back(mode);
        return convertAnswer;
    }
    std::vector<int> converts;
    korr::DialogAnswer convertAnswer = korr::DialogAnswer::Cancel;
    int wizards = 0;
    std::function<void(std::function<std::shared_ptr<vellora::Calibration>()>)> wizardFinished;
    void showDetails(const korr::String& text, const korr::String& details) override
    {
        detailBoxes.push_back({text, details});
    }

    struct Browse
    {
        CalibrationBrowseMode mode;
        korr::String title;
        korr::String proposal;
    };
    std::vector<TaskPrompt> taskDialogs;
    std::vector<korr::DialogAnswer> answers;
    std::vector<Browse> browses;
    korr::String browserChoice;
    korr::String editedName;
    std::vector<korr::String> questions;
    bool yes = false;
    std::vector<korr::String> warnings;
    std::vector<std::pair<korr::String, korr::String>> detailBoxes;
};

} // namespace mediatortest

// ---- Transfers, verification, automatic storing, value limits ----
namespace mediatortest {

// Dialogs that also record the verification's boxes, the clear question,
// the notifications and the Auto Store question.
class TransferDialogs : public FakeDialogs
{
public:
    struct Notification
    {
        korr::String text;
        std::vector<NotificationAction> actions;
        korr::GuardedPtr<FakeWindow> window;
    };
    ~TransferDialogs() override
    {
        for (auto& note : notifications)
            delete note.window.get();
        delete autoStoreWindow.get();
    }
    void showInformation(const korr::String& text) override { information.push_back(text); }
    void showWarning(const korr::String& text) override { warnings.push_back(text); }
    void showComparePanel(const korr::String& title, vellora::ICalibration*,
                          vellora::ICalibration*) override
    {
        comparePanels.push_back(title);
    }
    korr::DialogAnswer askClearCalibration(const korr::String&, const korr::String& text,
                                           bool& setDefaults) override
    {
        clearQuestions.push_back(text);
        setDefaults = clearTicked;
        return clearAnswer;
    }
    IMediatorWindow* postNotification(const korr::String& text,
                                      std::vector<NotificationAction> actions) override
    {
        auto* window = new FakeWindow;
        notifications.push_back({text, std::move(actions), window});
        return window;
    }
    IMediatorWindow*
    showAutoStoreQuestion(const korr::String&,
                          std::function<void(korr::DialogAnswer, bool)> closed) override
    {
        ++autoStoreQuestions;
        autoStoreClosed = std::move(closed);
        autoStoreWindow = new FakeWindow;
        return autoStoreWindow.get();
    }

    std::vector<korr::String> information;
    std::vector<korr::String> warnings;
    std::vector<korr::String> comparePanels;
    std::vector<korr::String> clearQuestions;
    bool clearTicked = true;
    korr::DialogAnswer clearAnswer = korr::DialogAnswer::No;
    std::vector<Notification> notifications;
    int autoStoreQuestions = 0;
    std::function<void(korr::DialogAnswer, bool)> autoStoreClosed;
    korr::GuardedPtr<FakeWindow> autoStoreWindow;
};

// A host that records the Auto Store states the main frame is told.
class TransferHost : public FakeHost
{
public:
    void autoStoreStateChanged(bool on) override { autoStoreStates.push_back(on); }
    std::vector<bool> autoStoreStates;
};

} // namespace mediatortest
