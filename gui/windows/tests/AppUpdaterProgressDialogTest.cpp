// The update download dialog against downloads from a server in the test
// program: to completion, failing, closed mid-way; the texts of each stage,
// the bar, the installer's checks before it starts, and a screenshot.
#include "gui/windows/AppUpdaterProgressDialog.h"

#include "core/foundation/base/Exception.h"
#include "core/runtime/http/HttpClient.h"
#include "core/runtime/http/testsupport/LoopbackHttpServer.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/SystemColours.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/HtmlView.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/ProgressBar.h"
#include "gui/widgets/testsupport/ThemeScope.h"
#include "gui/windows/InstallerTrust.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/tests/WindowTestSupport.h"
#include "testing/SigningKey.h"
#include "testing/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/msgdlg.h>
#include <wx/tooltip.h>

using namespace korr;
using namespace korr::gui::wx;
using namespace korr::winhttp;
using namespace korr::winhttp::testing;
using korr::testing::SigningKey;

namespace {

// A download by the HTTP client into the item's file, announcing its outcome
// as the update checker does: a failure puts a text into the item's error.
class RequestDownload : public UpdateDownload
{
public:
    // The request writes to the item's file path. The item itself is copied, so each outcome
    // starts from it without an earlier error.
    explicit RequestDownload(const AppUpdateItem& item)
        : item_(item), request_(std::make_unique<FileDownloadRequest>(item.filePath))
    {
        request_->finished.connect([this](Error error, Request*) {
            // Recorded before the signal is emitted in the same handler, so once a test sees a
            // result while pumping events, the dialog has handled the outcome too.
            results.push_back(error);
            AppUpdateItem outcome = item_;
            if (!error.ok())
                outcome.error = String("Download failed (%0, status %1)")
                                    .arg(String(std::to_string(error.code)))
                                    .arg(String(std::to_string(error.status)));
            finished.emit(outcome);
        });
    }

    void start(const std::string& url)
    {
        // A failing ASSERT leaves only this function, not the test that called it; the test then
        // runs into its own wait for a result.
        ASSERT_TRUE(request_->openGet(String(url)).ok());
        ASSERT_TRUE(request_->start().ok());
    }

    Snapshot snapshot() const override
    {
        // The fourth value marks an installer that was already there. It stays false because this
        // class always makes a real request.
        const Request::Progress p = request_->progress();
        return {p.bytesRead, p.contentLength, p.completed, false};
    }
    void cancel() override
    {
        // Counts every call, also one that comes after the download has ended, so tests can check
        // how often the dialog asks.
        ++cancels;
        request_->close();
    }

    std::vector<Error> results;
    int cancels = 0;

private:
    AppUpdateItem item_;
    std::unique_ptr<FileDownloadRequest> request_;
};

// A download that is only what the test says.
class FixedDownload : public UpdateDownload
{
public:
    // Returns what the test stored in state. Nothing here emits finished, so tests with this class
    // call onFinished on the dialog themselves.
    Snapshot snapshot() const override { return state; }
    void cancel() override { ++cancels; }
    Snapshot state;
    int cancels = 0;
};

// Destroys the dialog now rather than when the loop next idles.
void destroyNow(wxWindow* window)
{
    // For a top-level window Destroy only puts it on wxWidgets' list of pending deletions. Events
    // already queued are handled first, while the window still exists, and ProcessIdle then
    // empties that list.
    window->Destroy();
    korr::testing::pumpEvents();
    wxTheApp->ProcessIdle();
}

class UpdateDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        overrides.emplace(TransportOverrides{{}, true});
        item.name = "TXv4 Pro";
        item.version = "4.6.1";
        // Has the form of a digest but belongs to no file written here; the tests that get as far
        // as starting an installer work out the real one.
        item.sha256 = String(std::string(64, 'a'));
        // The blanks in the name matter: a later test checks that the path reaches the launcher as
        // a single argument.
        item.filePath = String((folder / "Setup TXv4 Pro 4.6.1 Update.exe").string());
        item.whatsNew = "<p>Faster logging.</p>";
    }
    void TearDown() override
    {
        overrides.reset();
        // Runs what is still queued while the settings, the item and the folder exist, since the
        // fixture's members go only after TearDown.
        korr::testing::pumpEvents();
    }

    AppUpdaterProgressDialog* open(std::shared_ptr<UpdateDownload> download)
    {
        // The dialog is a window that owns itself, so each test has to end it with destroyNow. It
        // keeps a pointer to the settings, which therefore must outlive it. The empty
        // InstallerStart has neither a check nor a launcher, so dialogs opened here are not meant
        // to be accepted.
        return new AppUpdaterProgressDialog(nullptr, item, std::move(download), InstallerStart{},
                                            &settings);
    }

    std::optional<TransportOverridesHook::Scope> overrides;
    korr::testing::TempDir folder;
    MemorySettings settings;
    AppUpdateItem item;
};

// Follows one download from the first texts to the install button. The dialog is opened before the
// request starts, so it is listening by the time the outcome arrives.
TEST_F(UpdateDialogTest, DownloadToCompletion)
{
    LoopbackHttpServer server([](const HttpExchange&) {
        HttpReply reply;
        reply.patternBytes = 300000;
        return reply;
    });
    auto download = std::make_shared<RequestDownload>(item);
    auto* dialog = open(download);
    EXPECT_EQ(dialog->GetTitle().ToStdString().rfind("Update ", 0), 0u);
    EXPECT_EQ(dialog->whatsNewLabel->GetLabel(), "Whats new in 4.6.1");
    EXPECT_EQ(dialog->updatingLabel->GetLabel(), "Updating to 4.6.1");
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "Connecting...");
    EXPECT_EQ(dialog->htmlView->GetName(), "htmlWindow");
    EXPECT_EQ(dialog->progressBar->GetRange(), 1000);
    EXPECT_EQ(dialog->installButton->GetId(), wxID_OK);
    EXPECT_FALSE(dialog->installButton->IsShown());
    EXPECT_FALSE(dialog->installButton->IsEnabled());
    EXPECT_EQ(dialog->cancelButton->GetId(), wxID_CANCEL);
    dialog->Show();

    download->start(server.url("/setup.exe"));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !download->results.empty(); }));
    EXPECT_TRUE(download->results[0].ok());
    // Called by hand, so the bar's final value does not depend on when the dialog's own timer next
    // fires.
    dialog->onProgressTick();
    EXPECT_EQ(dialog->progressBar->GetValue(), 1000);
    EXPECT_FALSE(dialog->pulsing());
    EXPECT_EQ(dialog->updatingLabel->GetLabel(), "Download completed");
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "TXv4 Pro 4.6.1 is ready to install");
    EXPECT_TRUE(dialog->installButton->IsShown());
    EXPECT_TRUE(dialog->installButton->IsEnabled());
    // Compared with the number of bytes the server was told to send, so a truncated file would
    // fail here.
    EXPECT_EQ(std::filesystem::file_size(item.filePath.toUtf8()), 300000u);

    destroyNow(dialog);
    // The dialog cancels its download as it goes, even one that is complete, and does so once.
    EXPECT_EQ(download->cancels, 1);
    EXPECT_TRUE(settings.values.count(AppUpdaterProgressDialog::kGeometryKey));
}

// The texts come from the finished signal alone; no progress tick is needed to show a failure.
TEST_F(UpdateDialogTest, FailedDownloadOffersClose)
{
    LoopbackHttpServer server([](const HttpExchange&) {
        HttpReply reply;
        reply.status = 404;
        reply.reason = "Not Found";
        return reply;
    });
    auto download = std::make_shared<RequestDownload>(item);
    auto* dialog = open(download);
    download->start(server.url("/missing.exe"));
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !download->results.empty(); }));
    EXPECT_EQ(dialog->updatingLabel->GetLabel(), "Download Failed");
    // This is the text RequestDownload put into the item's error; the dialog shows it unchanged,
    // in the label and in its tooltip.
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "Download failed (12153, status 404)");
    // Must be an ASSERT, because the next line dereferences the tooltip.
    ASSERT_NE(dialog->statusLabel->GetToolTip(), nullptr);
    EXPECT_EQ(dialog->statusLabel->GetToolTip()->GetTip(), "Download failed (12153, status 404)");
    EXPECT_EQ(dialog->cancelButton->GetLabel(), "Close");
    EXPECT_FALSE(dialog->installButton->IsEnabled());
    EXPECT_FALSE(dialog->installButton->IsShown());
    destroyNow(dialog);
}

// The server stalls after 4096 of 2 MiB, which holds the download at a known point while the
// dialog is closed.
TEST_F(UpdateDialogTest, ClosingMidwayCancelsTheDownload)
{
    LoopbackHttpServer server([](const HttpExchange&) {
        HttpReply reply;
        reply.kind = HttpReply::Kind::Stall;
        reply.patternBytes = 2 * 1024 * 1024;
        reply.stallAfter = 4096;
        return reply;
    });
    auto download = std::make_shared<RequestDownload>(item);
    auto* dialog = open(download);
    dialog->Show();
    download->start(server.url("/setup.exe"));
    // An exact count can be awaited because no further bytes follow until the server is released.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return download->snapshot().done == 4096; }));
    dialog->onProgressTick();
    // In thousandths and rounded down: 4096000 / 2097152 is 1.95, so the bar stands at 1.
    EXPECT_EQ(dialog->progressBar->GetValue(), int(4096 * 1000 / (2 * 1024 * 1024)));
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "4.00 KiB of 2.00 MiB");

    dialog->Close();
    destroyNow(dialog);
    // Close and the destruction after it lead to one cancel between them, not two.
    EXPECT_EQ(download->cancels, 1);
    // The request ends as cancelled; nothing reaches the dialog that is gone
    // (the sanitizer would see it), and no installer is left behind.
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !download->results.empty(); }));
    EXPECT_EQ(download->results[0].code, 12017u);
    server.release();
    EXPECT_FALSE(std::filesystem::exists(item.filePath.toUtf8()));
}

// Feeds the dialog made-up snapshots, so unknown lengths and sizes of many gigabytes need no real
// download. The values are the bytes done, the total, whether it is complete and whether the file
// was there before.
TEST_F(UpdateDialogTest, BarFollowsTheSnapshot)
{
    auto download = std::make_shared<FixedDownload>();
    auto* dialog = open(download);
    // No length: the bar pulses and the status stays.
    download->state = {5000, 0, false, false};
    dialog->onProgressTick();
    // A total of 0 means that the length is unknown, so there is no share to show.
    EXPECT_TRUE(dialog->pulsing());
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "Connecting...");
    // Beyond 4 GiB the share is computed without overflow.
    download->state = {std::uint64_t(3) << 32, std::uint64_t(6) << 32, false, false};
    dialog->onProgressTick();
    EXPECT_FALSE(dialog->pulsing());
    // 3 << 32 bytes are 12 GiB and 6 << 32 are 24 GiB, so the bar stands at half of its 1000
    // steps. Both numbers are beyond 32 bits, and so is the product with 1000.
    EXPECT_EQ(dialog->progressBar->GetValue(), 500);
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "12.00 GiB of 24.00 GiB");
    // A file already there: complete at once, and said so.
    download->state = {100, 100, true, true};
    dialog->onProgressTick();
    EXPECT_EQ(dialog->progressBar->GetValue(), 1000);
    // The snapshot set above still applies here: its last value selects this heading instead of
    // "Download completed".
    dialog->onFinished(item);
    EXPECT_EQ(dialog->updatingLabel->GetLabel(), "Installer was already downloaded");
    EXPECT_EQ(dialog->statusLabel->GetLabel(), "TXv4 Pro 4.6.1 is ready to install");
    // The release notes in the window's colours.
    EXPECT_NE(dialog->notesPage().Find("<p>Faster logging.</p></body></html>"), wxNOT_FOUND);
    // Only the start of the page is fixed; the colour after the # depends on the theme in use.
    EXPECT_EQ(dialog->notesPage().Find("<html><body bgcolor=\"#"), 0);
    destroyNow(dialog);
}

// Checks an installer as the updater does, against a key pinned in settings
// of the test's own, and notes whether the file was executable by then.
class PinnedCheck
{
public:
    explicit PinnedCheck(const SigningKey& key)
    {
        // The public key goes in as PEM text under the setting that the installer check reads, so
        // only signatures of this key are trusted through these settings.
        settings.setValue(kInstallerKeySetting, Variant(String::fromUtf8(key.publicKeyPem())));
    }
    // The functions hold this object and the caller's list by reference, so both must outlive the
    // returned InstallerStart.
    InstallerStart start(std::vector<std::vector<std::string>>& launched)
    {
        InstallerStart start;
        // The returned text is the verdict: empty lets the start go on, anything else is the
        // reason for refusing it.
        start.verify = [this](const AppUpdateItem& item) {
            // Noted before the verification, to prove later that the file had not been made
            // executable by the time it was checked.
            executableAtCheck = executable(item.filePath);
            String error;
            verifyDownloadedInstaller(item, error, settings);
            return error;
        };
        // Records the arguments and reports success; no process is started.
        start.launch = [&launched](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return true;
        };
        return start;
    }
    static bool executable(const String& path)
    {
        return (std::filesystem::status(path.toUtf8()).permissions() &
                std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
    }

    MemorySettings settings;
    // Starts as true, so the later expectation of false also fails if the check never ran.
    bool executableAtCheck = true;
};

TEST_F(UpdateDialogTest, InstallerStartsOnlyAfterItsChecks)
{
    const std::string bytes = "installer bytes";
    korr::testing::writeFile(item.filePath.toUtf8(), bytes);
    // Without the execute permission at first, so finding it later shows that startInstaller set
    // it.
    std::filesystem::permissions(item.filePath.toUtf8(), std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_write);
    SigningKey key;
    SigningKey other;
    AppUpdateItem ready = item;
    // Upper case on purpose: the comparison with the computed digest must not depend on case.
    ready.sha256 = fileSha256Text(item.filePath).Upper();

    std::vector<std::vector<std::string>> launched;
    PinnedCheck check(key);
    const InstallerStart start = check.start(launched);

    struct Case
    {
        const char* what;
        std::string sha256;
        const SigningKey* signer;
        const char* message;
    };
    // Each case breaks one condition only. The changed file carries a good signature but a wrong
    // digest, the unsigned one has the right digest and no signature, and the untrusted one is
    // properly signed with a key that is not pinned.
    const Case cases[] = {
        {"changed file", std::string(64, 'b'), &key,
         "The downloaded installer does not match the SHA-256 digest of the update."},
        {"unsigned", ready.sha256.toUtf8(), nullptr, "The installer is not signed."},
        {"untrusted", ready.sha256.toUtf8(), &other,
         "The installer signature is present but not trusted."},
    };
    const std::string signature = item.filePath.toUtf8() + ".sig";
    for (const Case& c : cases) {
        AppUpdateItem candidate = ready;
        candidate.sha256 = String(c.sha256);
        // Takes away the signature of the case before; otherwise the unsigned case would find the
        // one written for the changed file.
        std::filesystem::remove(signature);
        if (c.signer)
            korr::testing::writeFile(signature, c.signer->sign(bytes));
        try {
            startInstaller(candidate, start);
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << c.what;
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String(c.message)) << c.what;
        }
        EXPECT_TRUE(launched.empty()) << c.what;
        // A refused file must not be left executable either, or it could still be started by hand.
        EXPECT_FALSE(PinnedCheck::executable(item.filePath)) << c.what;
    }
    // Without a check of its own the application's settings are asked, and
    // they pin no key here: nothing starts.
    korr::testing::writeFile(signature, key.sign(bytes));
    EXPECT_THROW(startInstaller(ready, InstallerStart{{}, start.launch}), Exception);
    EXPECT_TRUE(launched.empty());

    // Trusted: made executable after the check, started from its path alone,
    // a name with blanks kept as one argument.
    startInstaller(ready, start);
    EXPECT_FALSE(check.executableAtCheck);
    EXPECT_TRUE(PinnedCheck::executable(item.filePath));
    ASSERT_EQ(launched.size(), 1u);
    EXPECT_EQ(launched[0], std::vector<std::string>{item.filePath.toUtf8()});
}

// The application's top window for the scope; its closes are counted and
// refused.
class TopWindow
{
public:
    TopWindow() : frame_(new wxFrame(nullptr, wxID_ANY, "main"))
    {
        previous_ = wxTheApp->GetTopWindow();
        wxTheApp->SetTopWindow(frame_);
        frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
            ++closes;
            // The refusal keeps the frame alive after the updater's request to close, so the
            // destructor still has a window to destroy and the test program goes on.
            event.Veto();
        });
    }
    ~TopWindow()
    {
        // The former top window is put back before the frame goes.
        wxTheApp->SetTopWindow(previous_);
        destroyNow(frame_);
    }
    int closes = 0;

private:
    wxFrame* frame_;
    wxWindow* previous_ = nullptr;
};

// Checks the order of a successful start: accept emits its signal at once, the launch waits for
// the event queue, and the request to close the main window comes with the launch.
TEST_F(UpdateDialogTest, InstallPostsTheStart)
{
    korr::testing::writeFile(item.filePath.toUtf8(), "installer bytes");
    item.sha256 = fileSha256Text(item.filePath);
    std::vector<std::vector<std::string>> launched;
    InstallerStart start;
    // Accepts any installer; the signature rules have their own test above.
    start.verify = [](const AppUpdateItem&) { return String(); };
    start.launch = [&](const std::vector<std::string>& argv) {
        launched.push_back(argv);
        return true;
    };
    TopWindow top;
    auto download = std::make_shared<FixedDownload>();
    auto* dialog = new AppUpdaterProgressDialog(nullptr, item, download, start, &settings);
    // The dialog disposes of itself after accept, so this test does not call destroyNow for it and
    // does not use it afterwards.
    dialog->destroyOnClose = true;
    dialog->Show();
    // Before the download finished there is nothing to start.
    auto* early = new AppUpdaterProgressDialog(nullptr, item, download, start, &settings);
    // Shares the launcher with the other dialog but has had no onFinished, so accepting it must
    // leave the list empty even after the queue has run.
    early->accept();
    korr::testing::pumpEvents();
    EXPECT_TRUE(launched.empty());
    destroyNow(early);

    dialog->onFinished(item);
    bool accepted = false;
    dialog->accepted.connect([&] { accepted = true; });
    dialog->accept();
    EXPECT_TRUE(accepted);
    // The start runs later, from the main thread's queue, and then asks the
    // main window to close.
    EXPECT_TRUE(launched.empty());
    ASSERT_TRUE(korr::testing::pumpUntil([&] { return !launched.empty(); }));
    EXPECT_EQ(launched[0], std::vector<std::string>{item.filePath.toUtf8()});
    EXPECT_EQ(top.closes, 1);
    // Lets wxWidgets delete the closed dialog before the objects it was given go out of scope.
    wxTheApp->ProcessIdle();
}

// Covers the two ways a start can fail after accept: the check refuses the file, or the launcher
// reports that it could not start it. Either way the user gets one message and the main window is
// not asked to close.
TEST_F(UpdateDialogTest, ARefusedStartIsShownAndTheProgramStays)
{
    korr::testing::writeFile(item.filePath.toUtf8(), "installer bytes");
    item.sha256 = fileSha256Text(item.filePath);
    struct Case
    {
        const char* what;
        String verdict;
        bool launches;
        const char* shown;
    };
    // The untrusted case has a launcher that would succeed, so only the verdict can stop it. The
    // failed start passes the check with an empty verdict and gets false from the launcher.
    const Case cases[] = {
        {"untrusted", "The installer signature is present but not trusted.", true,
         "The installer signature is present but not trusted."},
        {"failed start", String(), false, "CreateProcess"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InstallerStart start;
        start.verify = [&c](const AppUpdateItem&) { return c.verdict; };
        start.launch = [&c](const std::vector<std::string>&) { return c.launches; };
        std::vector<std::string> boxes;
        // Stands in for showing modal dialogs: it notes the text and answers OK, so no box waits
        // for a user. A dialog of another kind is noted as "?" and fails the text comparison
        // below.
        const ModalRunnerHook::Scope runner([&](wxDialog& box) {
            auto* message = dynamic_cast<wxMessageDialog*>(&box);
            boxes.push_back(message ? message->GetMessage().ToStdString() : "?");
            return wxID_OK;
        });
        TopWindow top;
        auto download = std::make_shared<FixedDownload>();
        auto* dialog = new AppUpdaterProgressDialog(nullptr, item, download, start, &settings);
        dialog->destroyOnClose = true;
        dialog->Show();
        dialog->onFinished(item);
        dialog->accept();
        // The delegate's exception would have ended the program here.
        EXPECT_TRUE(korr::testing::pumpUntil([&] { return !boxes.empty(); }));
        // Exactly one box, and an ASSERT because its text is read next.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find(c.shown), std::string::npos) << boxes[0];
        // With the installer not running, closing the main window would leave the user with
        // nothing.
        EXPECT_EQ(top.closes, 0);
        wxTheApp->ProcessIdle();
    }
}

using korr::testing::nearColour;

TEST_F(UpdateDialogTest, ScreenshotsInBothThemes)
{
    // Saving the PNG files below needs wxWidgets' image handlers registered.
    wxInitAllImageHandlers();
    for (const int mode : {0, 1}) {
        const std::string look = mode ? "dark" : "light";
        SCOPED_TRACE(look);
        // The theme as the program applies it; the dialog is made in it.
        korr::testing::ThemeScope theme(mode);
        auto download = std::make_shared<FixedDownload>();
        // 1.5 of 3 MiB, half of the bar, which the pixel comparison at the end relies on.
        download->state = {1536 * 1024, 3 * 1024 * 1024, false, false};
        auto* dialog = open(download);
        dialog->Move(20, 20);
        dialog->onProgressTick();
        bool painted = false;
        // Notes that the view has been asked to paint; Skip passes the event on, so the view still
        // draws itself.
        dialog->htmlView->Bind(wxEVT_PAINT, [&](wxPaintEvent& e) {
            painted = true;
            e.Skip();
        });
        dialog->Show();
        wxImage shot;
        // Read while the theme is in force, so the expected colour belongs to the look being
        // tested.
        const wxColour page = systemColour(5);
        // Holds shot by reference and so reads whichever capture was taken last.
        auto pixel = [&](wxWindow* window, wxPoint inside) {
            return korr::testing::pixelAt(shot, dialog, window, inside);
        };
        // Captures again until the notes show the page colour, as a paint event alone does not
        // mean that the result is on the screen. The outcome of the wait is not tested: after ten
        // seconds the last picture is still saved and the checks below report what is wrong with
        // it.
        korr::testing::pumpUntil(
            [&] {
                wxTheApp->Yield(true);
                if (!painted)
                    return false;
                shot = korr::testing::captureWindow(dialog);
                return nearColour(pixel(dialog->htmlView, wxPoint(30, 60)), page);
            },
            std::chrono::seconds(10));
        // Stays invalid if the view was never painted, and nothing below could be read from it.
        ASSERT_TRUE(shot.IsOk());
        shot.SaveFile(
            korr::testing::screenshotPath("update-download-dialog-" + look + ".png").string(),
            wxBITMAP_TYPE_PNG);
        // The release notes and every label read on their grounds.
        const wxPoint notes = dialog->htmlView->GetScreenPosition() - dialog->GetScreenPosition();
        // Two pixels are cut off on each side, so the view's edge is not taken for text.
        EXPECT_TRUE(korr::testing::readsOnItsGround(
            shot, wxRect(notes, dialog->htmlView->GetSize()).Deflate(2)));
        korr::testing::expectLabelsRead(shot, dialog);
        // The release notes on the window colour, the dialog's face around them.
        EXPECT_TRUE(nearColour(pixel(dialog->htmlView, wxPoint(30, 60)), page));
        const wxColour face = dialog->GetBackgroundColour();
        // Two pixels from the left edge at half height, a spot expected to lie in the margin
        // beside the controls.
        EXPECT_TRUE(nearColour(pixel(dialog, wxPoint(2, dialog->GetClientSize().y / 2)), face));
        // Half the bar is filled: its start differs from its empty end.
        const wxSize bar = dialog->progressBar->GetSize();
        // At half progress one eighth of the width lies in the filled part and seven eighths in
        // the empty one, so the two colours must differ.
        EXPECT_FALSE(nearColour(pixel(dialog->progressBar, wxPoint(bar.x / 8, bar.y / 2)),
                                pixel(dialog->progressBar, wxPoint(bar.x * 7 / 8, bar.y / 2)), 10));
        // Has to happen inside the loop: the paint handler refers to painted, which ends with this
        // round, as does the theme.
        destroyNow(dialog);
    }
}

} // namespace
