// The update check against a feed and installer served by a server in the
// test program, with a signing key made at test time: what a check delivers,
// the installer's download with its digest and signature checks, the reuse of
// an installer already there, and what the updater shows for each outcome.
#include "gui/windows/AppUpdater.h"

#include "core/foundation/base/WinApiException.h"
#include "core/foundation/streams/Stream.h"
#include "core/runtime/http/HttpClient.h"
#include "core/runtime/http/HttpErrors.h"
#include "core/runtime/http/testsupport/LoopbackHttpServer.h"
#include "core/runtime/settings/testsupport/MemorySettings.h"
#include "gui/graphics/AppGraphics.h"
#include "gui/widgets/Button.h"
#include "gui/widgets/CheckBox.h"
#include "gui/widgets/Label.h"
#include "gui/widgets/TaskButton.h"
#include "gui/windows/AppMessageBox.h"
#include "gui/windows/AppUpdaterProgressDialog.h"
#include "gui/windows/InstallerTrust.h"
#include "gui/windows/ModalLoop.h"
#include "gui/windows/TaskDialog.h"
#include "gui/windows/Toaster.h"
#include "testing/SigningKey.h"
#include "testing/TestSupport.h"

#include <cctype>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>

using namespace korr;
using namespace korr::gui::wx;
using namespace korr::winhttp;
using namespace korr::winhttp::testing;
using korr::testing::pumpUntil;
using korr::testing::readFile;
using korr::testing::SigningKey;
using korr::testing::writeFile;

namespace {

// The body comes to 200026 bytes: 26 from the two script lines and 200000 of padding. The length
// matters, as one test stalls the server after 1000 bytes and another halves the body, and both
// need plenty left over.
const std::string kSetupBody = "#!/bin/sh\necho installing\n" + std::string(200000, 'i');

// Makes a digest that differs from the feed's in letter case alone, to show that case plays no
// part in comparing digests. The cast is needed because toupper is undefined for negative char
// values.
std::string upperText(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

HttpReply reply(int status, std::string body)
{
    HttpReply r;
    r.status = status;
    r.reason = status == 200 ? "OK" : "Other";
    r.body = std::move(body);
    return r;
}

// The name holds two spaces on purpose: the installer's file name is expected with one. The
// arguments go into the XML unescaped, so a caller must not pass text with an ampersand or an
// angle bracket.
std::string feedText(const std::string& version, const std::string& installer,
                     const std::string& sha256)
{
    return "<update><name>TXv4  Pro</name><version>" + version + "</version><installer>" +
           installer + "</installer><sha256>" + sha256 +
           "</sha256><whats_new><p>Faster <b>logging</b></p></whats_new></update>";
}

// A server of paths: each path answers what the test put there, else 404.
class UpdateServer
{
public:
    // The lookup drops the query, so a path put as /feed.xml also answers /feed.xml?channel=beta.
    // Without a question mark, find gives npos and substr keeps the whole target.
    UpdateServer()
        : server_([this](const HttpExchange& exchange) {
              std::lock_guard guard(mutex_);
              const std::string path = exchange.target.substr(0, exchange.target.find('?'));
              const auto found = replies_.find(path);
              // The reply is copied out while the guard is still held, so a put or remove that
              // follows cannot change an answer already being given.
              return found == replies_.end() ? reply(404, "missing") : found->second;
          })
    {}

    // Replaces what the path answered before, which lets a test first serve the good files and
    // then spoil one of them.
    void put(const std::string& path, HttpReply r)
    {
        std::lock_guard guard(mutex_);
        replies_[path] = std::move(r);
    }
    // The path answers 404 from here on. Erasing a path that was never put does nothing.
    void remove(const std::string& path)
    {
        std::lock_guard guard(mutex_);
        replies_.erase(path);
    }
    std::string url(const std::string& path) const { return server_.url(path); }
    // Gives the full targets with their queries, unlike the keys of replies_, so a test can see
    // whether a query was sent along.
    std::vector<std::string> targets() const
    {
        std::vector<std::string> out;
        for (const HttpExchange& e : server_.exchanges())
            out.push_back(e.target);
        return out;
    }
    LoopbackHttpServer& server() { return server_; }

private:
    // The order of these members matters: the handler uses the mutex and the map, so they are
    // declared before the server and thus exist before it starts and outlast it.
    std::mutex mutex_;
    std::map<std::string, HttpReply> replies_;
    LoopbackHttpServer server_;
};

class UpdateTest : public ::testing::Test
{
protected:
    // Each test gets its own signing key, whose public half goes into the settings, so a signature
    // made with key verifies and one from a second SigningKey does not. By default the server
    // offers a matching installer and signature.
    void SetUp() override
    {
        overrides.emplace(TransportOverrides{{}, true});
        settings.setValue(kInstallerKeySetting, Variant(String::fromUtf8(key.publicKeyPem())));
        // The reference copy exists just to compute the digest from a file. It has another name
        // than installerPath(), so it is not mistaken for an installer already downloaded.
        writeFile(folder / "reference.run", kSetupBody);
        digest = fileSha256Text(String((folder / "reference.run").string())).toUtf8();
        serveInstaller(kSetupBody, key.sign(kSetupBody));
    }
    void TearDown() override
    {
        overrides.reset();
        korr::testing::pumpEvents();
    }

    // Body and signature are passed separately and not checked against each other, so a test can
    // pair a body with a signature from another key.
    void serveInstaller(const std::string& body, const std::string& signature)
    {
        server.put("/setup.run", reply(200, body));
        server.put("/setup.run.sig", reply(200, signature));
    }

    // Builds by hand the item that a feed check followed by the updater's choice of file path
    // would give. The digest is taken as it is, even empty or malformed, for the tests of refusal.
    AppUpdateItem downloadItem(const std::string& sha256) const
    {
        AppUpdateItem item;
        item.name = "TXv4 Pro";
        item.version = "4.6.1";
        item.installer = String(server.url("/setup.run"));
        item.sha256 = String(sha256);
        item.filePath = String(installerPath().string());
        return item;
    }
    // Must stay equal to the name the updater itself forms from the feed's name and version, since
    // the task dialog test compares this path with the one in the progress dialog's item.
    std::filesystem::path installerPath() const
    {
        return folder / "Setup TXv4 Pro 4.6.1 Update.run";
    }

    // Optional so that SetUp can open the scope and TearDown can end it at a chosen point, before
    // the last events are pumped.
    std::optional<TransportOverridesHook::Scope> overrides;
    korr::testing::TempDir folder;
    MemorySettings settings;
    SigningKey key;
    std::string digest;
    UpdateServer server;
};

// ---- the feed check ----------------------------------------------------

struct Results
{
    std::vector<AppUpdateInfo> infos;
    // The slot captures this, so the Results object must stay alive and in place whenever the
    // checker emits.
    void watch(AppUpdateCheckerPrivate& checker)
    {
        checker.updateInfo.connect([this](const AppUpdateInfo& info) { infos.push_back(info); });
    }
};

TEST_F(UpdateTest, ACheckDeliversOneItemForEveryOutcome)
{
    struct Case
    {
        const char* what;
        std::function<void(UpdateServer&)> serve;
        std::string path;
        std::function<void(const AppUpdateItem&)> expect;
    };
    // Each case puts its own path on the server, and failures are delivered as an item with an
    // error text instead of an exception. A well-formed document with an unexpected root counts as
    // no error, but leaves the version empty.
    const std::vector<Case> cases = {
        {"a feed",
         [&](UpdateServer& s) {
             // The digest AB is far too short, yet the check hands it on unchanged. Its form is
             // judged later, when a download is asked for.
             s.put("/feed.xml", reply(200, feedText("4.6", "https://x/s", "AB")));
         },
         "/feed.xml",
         [](const AppUpdateItem& item) {
             EXPECT_EQ(item.error, String());
             EXPECT_EQ(installerFileName(item.name, item.version),
                       String("Setup TXv4 Pro 4.6 Update.run"));
             EXPECT_EQ(item.version, String("4.6"));
             EXPECT_EQ(item.installer, String("https://x/s"));
             EXPECT_EQ(item.sha256, String("AB"));
             EXPECT_NE(item.whatsNew.Find("<b>logging</b>"), wxNOT_FOUND);
         }},
        {"a missing feed", [](UpdateServer&) {}, "/none.xml",
         [](const AppUpdateItem& item) {
             EXPECT_EQ(item.error, String("Request error: HTTP Status 404"));
         }},
        {"a text that is no XML",
         [](UpdateServer& s) { s.put("/bad.xml", reply(200, "<update><name>")); }, "/bad.xml",
         [](const AppUpdateItem& item) { EXPECT_FALSE(item.error.empty()); }},
        {"a feed larger than the memory cap",
         [](UpdateServer& s) {
             HttpReply huge = reply(200, std::string());
             // One byte above the limit is the smallest size that must fail. The unsigned 64-bit
             // 1ull keeps the sum from overflowing a narrower type, and the size is given as a
             // number, so the test builds no body of that length.
             huge.patternBytes = TDynamicMemStream::kSizeLimit + 1ull;
             s.put("/huge.xml", huge);
         },
         "/huge.xml",
         [](const AppUpdateItem& item) {
             EXPECT_EQ(item.error, String("Request error: ") + winErrorText(kSinkWriteFailed));
             EXPECT_EQ(item.version, String());
         }},
        {"another root",
         [](UpdateServer& s) {
             s.put("/other.xml", reply(200, "<feed><version>9</version></feed>"));
         },
         "/other.xml",
         [](const AppUpdateItem& item) {
             EXPECT_EQ(item.error, String());
             EXPECT_EQ(item.version, String());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.serve(server);
        // A new checker for each case keeps results apart: exactly one info with one item must
        // arrive, even when the request or the parsing fails.
        AppUpdateCheckerPrivate checker(&settings);
        Results results;
        results.watch(checker);
        // The item's source must be this whole address, query included, although the server finds
        // the reply by the path alone.
        const String url(server.url(c.path + "?channel=beta"));
        checker.check(url, true);
        ASSERT_TRUE(pumpUntil([&] { return !results.infos.empty(); }));
        // By the time the result is delivered the checker must count as idle, because a check
        // asked for while checking() is true is dropped.
        EXPECT_FALSE(checker.checking());
        ASSERT_EQ(results.infos.size(), 1u);
        EXPECT_TRUE(results.infos[0].manual);
        ASSERT_EQ(results.infos[0].items.size(), 1u);
        EXPECT_EQ(results.infos[0].items[0].source, url);
        c.expect(results.infos[0].items[0]);
    }
    // The query reached the server with the path.
    EXPECT_EQ(server.targets().front(), "/feed.xml?channel=beta");
}

TEST_F(UpdateTest, ATransportFailureNamesTheSystemsTextAndABadAddressThrows)
{
    AppUpdateCheckerPrivate checker(&settings);
    Results results;
    results.watch(checker);
    // A port nobody listens on: the server's own, once it is gone.
    std::string url;
    {
        LoopbackHttpServer gone([](const HttpExchange&) { return HttpReply(); });
        // The address is taken while the server lives and used after the inner scope has destroyed
        // it. The port was therefore valid a moment ago, but refuses the connection now.
        url = gone.url("/feed.xml");
    }
    checker.check(String(url), false);
    ASSERT_TRUE(pumpUntil([&] { return !results.infos.empty(); }));
    // This refers into the infos vector, so it holds only until another result is appended.
    const AppUpdateItem& item = results.infos[0].items[0];
    EXPECT_EQ(item.error, String("Request error: Couldn't connect to server"));
    EXPECT_FALSE(results.infos[0].manual);

    // An unsupported scheme throws from the call itself instead of arriving as a result. The
    // checker must then be idle, or it would ignore the next check as a second one.
    EXPECT_THROW(checker.check(String("ftp://example.org/feed.xml"), true), WinApiException);
    EXPECT_FALSE(checker.checking());
}

// A failed request names what the transport reports (offline: the host
// name does not resolve), a status by its number, and a failure of the
// client's own by the system's text of its code.
TEST(RequestErrorText, TheTransportsWordsTheStatusOrTheCodesText)
{
    const struct
    {
        // The first value is the error code and the second the HTTP status. With code 0 and status
        // 404 the text is built from the status; with a code set, it is built from the code.
        Error error;
        String text;
    } cases[] = {
        {{kErrorNameNotResolved, 0}, String("Request error: Couldn't resolve host name")},
        {{kErrorCannotConnect, 0}, String("Request error: Couldn't connect to server")},
        {{kErrorTimeout, 0}, String("Request error: Timeout was reached")},
        {{kErrorSecureFailure, 0}, String("Request error: SSL connect error")},
        {{0, 404}, String("Request error: HTTP Status 404")},
        {{kSinkWriteFailed, 0}, String("Request error: ") + winErrorText(kSinkWriteFailed)},
        {{kErrorInternal, 0}, String("Request error: ") + winErrorText(kErrorInternal)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error.code);
        EXPECT_EQ(requestErrorText(c.error), c.text);
    }
}

TEST_F(UpdateTest, ASecondCheckWhileOneRunsIsIgnored)
{
    HttpReply slow = reply(200, feedText("4.6", "https://x/s", "AB"));
    slow.kind = HttpReply::Kind::Stall;
    // Stalling after 5 bytes leaves the reply unfinished, so the first check is certainly still
    // running when the second is asked for. Waiting for the stalled count proves that the request
    // has reached the server.
    slow.stallAfter = 5;
    server.put("/feed.xml", slow);
    AppUpdateCheckerPrivate checker(&settings);
    Results results;
    results.watch(checker);
    checker.check(String(server.url("/feed.xml")), true);
    ASSERT_TRUE(pumpUntil([&] { return server.server().stalledCount() == 1; }));
    checker.check(String(server.url("/feed.xml")), true);
    server.server().release();
    ASSERT_TRUE(pumpUntil([&] { return !results.infos.empty(); }));
    // A second result would come after the first, so the events are pumped once more before
    // counting. The connection count shows that the second check sent no request either.
    korr::testing::pumpEvents();
    EXPECT_EQ(results.infos.size(), 1u);
    EXPECT_EQ(server.server().connectionCount(), 1u);
}

// ---- the installer download -----------------------------------------------

struct Outcome
{
    std::vector<AppUpdateItem> fromChecker;
    std::vector<AppUpdateItem> fromProgress;
    SignalConnectionTemporary checkerConnection;
    bool done() const { return !fromProgress.empty(); }
    // The slot refers to this Outcome, while the checker may live longer, as in the reuse test
    // with its two outcomes on one checker. Without the disconnect, the later download would write
    // into a destroyed object.
    ~Outcome() { checkerConnection.disconnect(); }
};

// The checker's signal is connected before the call, but the progress object exists only after it.
// This works because the end is announced from the event loop, even for a file that needs no
// download.
std::shared_ptr<AppUpdateProgressShared> startDownload(AppUpdateCheckerPrivate& checker,
                                                       const AppUpdateItem& item, Outcome& outcome)
{
    outcome.checkerConnection = checker.downloadFinished.connect(
        [&outcome](const AppUpdateItem& i) { outcome.fromChecker.push_back(i); });
    auto progress = checker.downloadAndCheckUpdate(item);
    progress->finished.connect(
        [&outcome](const AppUpdateItem& i) { outcome.fromProgress.push_back(i); });
    return progress;
}

TEST_F(UpdateTest, ADownloadIsTrustedOnlyWithTheFeedsDigestAndTheSignature)
{
    SigningKey other;
    struct Case
    {
        const char* what;
        std::function<void()> serve;
        std::string sha256;
        String error;
        const char* status;
    };
    // The cases separate the two checks: a validly signed but different file fails on the digest,
    // and the right file with a foreign signature fails on the signature. The status cannot tell
    // success from a failed request, as both read "Download completed"; the item's error does.
    const std::vector<Case> cases = {
        {"the digest in upper case", [] {}, upperText(digest), String(), "Download completed"},
        {"another file than the feed's (validly signed)",
         [&] { serveInstaller("#!/bin/sh\n", key.sign("#!/bin/sh\n")); }, digest,
         String("The downloaded installer does not match the SHA-256 digest of the update."),
         "Installer could not be verified"},
        {"no signature on the server", [&] { server.remove("/setup.run.sig"); }, digest,
         String("The installer is not signed."), "Installer could not be verified"},
        {"signed by another key", [&] { serveInstaller(kSetupBody, other.sign(kSetupBody)); },
         digest, String("The installer signature is present but not trusted."),
         "Installer could not be verified"},
        // Without a length the transport cannot tell a body cut short.
        {"an installer cut short by the server",
         [&] {
             // Half of the body is 100013 bytes. As no length is sent, the transfer itself looks
             // complete and the digest has to catch the loss.
             HttpReply cut = reply(200, kSetupBody.substr(0, kSetupBody.size() / 2));
             cut.sendLength = false;
             server.put("/setup.run", cut);
         },
         digest,
         String("The downloaded installer does not match the SHA-256 digest of the update."),
         "Installer could not be verified"},
        {"a signature cut short by the server",
         [&] {
             const std::string signature = key.sign(kSetupBody);
             // A single missing byte is enough: the signature counts as present but does not
             // verify, which gives another message than having none.
             HttpReply cut = reply(200, signature.substr(0, signature.size() - 1));
             cut.sendLength = false;
             server.put("/setup.run.sig", cut);
         },
         digest, String("The installer signature is present but not trusted."),
         "Installer could not be verified"},
        {"no installer on the server", [&] { server.remove("/setup.run"); }, digest,
         String("Request error: HTTP Status 404"), "Download completed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An installer left by the case before would be reused and the download skipped, so it is
        // removed first.
        std::filesystem::remove(installerPath());
        // A signature of an earlier download must not stand in.
        writeFile(installerPath().string() + ".sig", key.sign(kSetupBody));
        // The good files are put back before each case, since the cases before may have removed or
        // replaced them; c.serve then changes just what its case is about.
        serveInstaller(kSetupBody, key.sign(kSetupBody));
        c.serve();

        AppUpdateCheckerPrivate checker(&settings);
        Outcome outcome;
        auto progress = startDownload(checker, downloadItem(c.sha256), outcome);
        EXPECT_EQ(progress->status, String("Downloading update..."));
        ASSERT_TRUE(pumpUntil([&] { return outcome.done(); }));
        korr::testing::pumpEvents();
        ASSERT_EQ(outcome.fromProgress.size(), 1u);
        ASSERT_EQ(outcome.fromChecker.size(), 1u);
        EXPECT_EQ(outcome.fromProgress[0].error, c.error);
        EXPECT_EQ(outcome.fromChecker[0].error, c.error);
        EXPECT_EQ(progress->status, String(c.status));
        // A finished download must leave the checker's list whatever its outcome, or the same
        // update would later be refused as already in progress.
        EXPECT_EQ(checker.downloadCount(), 0u);
        EXPECT_FALSE(progress->snapshot().alreadyDownloaded);
        if (c.error.empty()) {
            EXPECT_EQ(readFile(installerPath()), kSetupBody);
        }
    }
}

// One checker handles both halves: first a file with matching digest and signature, then the same
// path with other content.
TEST_F(UpdateTest, AnInstallerAlreadyThereIsReusedOnlyWhenItIsTheTrustedOne)
{
    writeFile(installerPath(), kSetupBody);
    writeFile(installerPath().string() + ".sig", key.sign(kSetupBody));
    AppUpdateCheckerPrivate checker(&settings);
    {
        Outcome outcome;
        auto progress = startDownload(checker, downloadItem(digest), outcome);
        // Announced later, so that the dialog made after this call hears it.
        EXPECT_FALSE(outcome.done());
        ASSERT_TRUE(pumpUntil([&] { return outcome.done(); }));
        EXPECT_EQ(outcome.fromProgress[0].error, String());
        EXPECT_EQ(progress->status, String("File already downloaded."));
        const AppUpdateProgressShared::Snapshot s = progress->snapshot();
        EXPECT_TRUE(s.complete && s.alreadyDownloaded);
        // No byte is transferred here, yet done and total are both set to the file's 200026 bytes,
        // so that a progress display shows a full bar.
        EXPECT_EQ(s.done, kSetupBody.size());
        EXPECT_EQ(s.total, kSetupBody.size());
        EXPECT_EQ(server.server().connectionCount(), 0u);
    }
    // Nothing runs for the reused file: the same update may be asked again.
    // A file that is not the feed's is downloaded anew.
    writeFile(installerPath(), "changed");
    Outcome outcome;
    auto progress = startDownload(checker, downloadItem(digest), outcome);
    ASSERT_TRUE(pumpUntil([&] { return outcome.done(); }));
    EXPECT_EQ(outcome.fromProgress[0].error, String());
    EXPECT_FALSE(progress->snapshot().alreadyDownloaded);
    EXPECT_EQ(readFile(installerPath()), kSetupBody);
    // The first half made no connection, so both belong to this download: one for the installer
    // and one for its signature.
    EXPECT_EQ(server.server().connectionCount(), 2u);
}

TEST_F(UpdateTest, ADownloadIsRefusedWithoutPathOrDigestAndWhileTheSameRuns)
{
    AppUpdateCheckerPrivate checker(&settings);
    AppUpdateItem item = downloadItem(digest);
    // A missing path is a mistake of the caller and throws logic_error, unlike a bad digest, whose
    // exception carries a message for the user.
    item.filePath.clear();
    EXPECT_THROW(checker.downloadAndCheckUpdate(item), std::logic_error);
    // One digest is empty and the other has 31 characters, while SHA-256 in hex has 64. Both are
    // refused with the same message, as if the field were missing.
    for (const char* sha : {"", "0123456789abcdef0123456789abcde"}) {
        try {
            checker.downloadAndCheckUpdate(downloadItem(sha));
            ADD_FAILURE() << "no digest accepted";
        } catch (const Exception& e) {
            EXPECT_EQ(e.message(), String("Update did not have sha256 field set"));
        }
    }
    item = downloadItem("ftp" + digest);
    item.installer = "ftp://example.org/setup.run";
    EXPECT_THROW(checker.downloadAndCheckUpdate(item), WinApiException);
    // None of the refused calls may leave an entry behind, as it would block a later attempt at
    // the same update.
    EXPECT_EQ(checker.downloadCount(), 0u);

    HttpReply slow = reply(200, kSetupBody);
    slow.kind = HttpReply::Kind::Stall;
    slow.stallAfter = 1000;
    server.put("/setup.run", slow);
    Outcome outcome;
    auto progress = startDownload(checker, downloadItem(digest), outcome);
    ASSERT_TRUE(pumpUntil([&] { return server.server().stalledCount() == 1; }));
    try {
        // The digest differs from the running one in letter case alone, so it must be recognised
        // as the same update.
        checker.downloadAndCheckUpdate(downloadItem(upperText(digest)));
        ADD_FAILURE() << "a second download of the same update started";
    } catch (const AppUpdateAlreadyInProgressException& e) {
        EXPECT_EQ(e.message(), String("An update for version 4.6.1 is already in progress."));
        EXPECT_EQ(e.item().version, String("4.6.1"));
    }
    // Closing the download (the dialog does when it closes) ends it.
    progress->closeDownload();
    // The server still holds back the rest of the body here, so the download can end only through
    // the close. Releasing the server before this wait would let the transfer complete instead.
    ASSERT_TRUE(pumpUntil([&] { return outcome.done(); }));
    server.server().release();
    EXPECT_EQ(outcome.fromProgress[0].error,
              String("Request error: Operation was aborted by an application callback"));
    EXPECT_EQ(checker.downloadCount(), 0u);
    // The 1000 bytes already received must not remain under the installer's name, where a later
    // run would look for a finished file.
    EXPECT_FALSE(std::filesystem::exists(installerPath()));
}

// ---- the updater's notices ---------------------------------------------------

class UpdaterTest : public UpdateTest
{
protected:
    // The base goes first because the updater works on its settings and folder. The version is set
    // before the updater is made, and the downloads folder points to the temporary one so that
    // nothing lands in the user's own.
    void SetUp() override
    {
        UpdateTest::SetUp();
        setAppVersion("4.5.2.100");
        top = new wxFrame(nullptr, wxID_ANY, "top", wxPoint(40, 40), wxSize(800, 600));
        top->Show();
        wxTheApp->SetTopWindow(top);
        updater = std::make_unique<AppUpdater>(&settings);
        updater->setDownloadsFolder(String(folder.path().string()));
    }
    // The updater goes before the windows its notices and dialogs may use. wxWidgets deletes
    // top-level windows in idle time, hence the pumping and ProcessIdle after Destroy. The version
    // is global to the program and is reset for the tests that follow.
    void TearDown() override
    {
        updater.reset();
        if (mainWindow)
            mainWindow->Destroy();
        wxTheApp->SetTopWindow(nullptr);
        top->Destroy();
        korr::testing::pumpEvents();
        wxTheApp->ProcessIdle();
        setAppVersion(String());
        UpdateTest::TearDown();
    }

    // Notifications need the main window that holds them.
    void useNotifications()
    {
        mainWindow = new wxFrame(nullptr, wxID_ANY, "main", wxPoint(60, 60), wxSize(900, 700));
        mainWindow->Show();
        NotificationController::instance().setMainWindow(mainWindow);
    }

    // Leaves installer and digest empty, which is enough for tests that show a notice but start no
    // download.
    static AppUpdateInfo result(bool manual, const String& version, const String& error = String())
    {
        AppUpdateItem item;
        item.name = "TXv4 Pro";
        item.version = version;
        item.error = error;
        return {{item}, manual};
    }

    // As a member it exists before SetUp creates the first window, and being declared before the
    // updater it also outlives it.
    ProgramGraphicsScope graphics;
    wxFrame* top = nullptr;
    wxFrame* mainWindow = nullptr;
    std::unique_ptr<AppUpdater> updater;
};

TEST_F(UpdaterTest, EachOutcomeGetsItsNoticeAsAToasterWithoutTheMainWindow)
{
    struct Case
    {
        const char* what;
        AppUpdateInfo info;
        const char* title; // null: nothing shown
        String text;
        bool button;
    };
    const std::vector<Case> cases = {
        {"newer, automatic", result(false, "4.6"), "Update Available",
         String("TXv4 version 4.6 available to download."), true},
        {"not newer, automatic", result(false, "4.5.2"), nullptr, String(), false},
        {"not newer, asked", result(true, "4.5.2.100"), "No Updates Available",
         String("You are already up to date.\n\nTXv4 4.5.2.100"), false},
        {"failed, asked", result(true, "", "Request error: <404>"), "Update Check Error",
         String("An error occurred whilst checking for updates:\n\nRequest error: <404>"), false},
        {"failed, automatic", result(false, "", "Request error: 404"), nullptr, String(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The toaster before the call is remembered so that a silent case can be told by the
        // pointer staying the same, and a shown one by its being new.
        SimpleToaster* before = updater->toaster.get();
        updater->onCheckResult(c.info);
        SimpleToaster* shown = updater->toaster.get();
        if (!c.title) {
            EXPECT_EQ(shown, before);
            continue;
        }
        ASSERT_NE(shown, nullptr);
        ASSERT_NE(shown, before);
        EXPECT_EQ(shown->title(), String(c.title));
        EXPECT_EQ(shown->message(), c.text);
        EXPECT_EQ(shown->actionButton() != nullptr, c.button);
        EXPECT_EQ(shown->targetAlpha(), AbstractToaster::kSemiTransparentAlpha);
        EXPECT_EQ(shown->placement(), wxRIGHT | wxBOTTOM);
        // A new notice replaces the one shown.
        updater->closeNotice();
        korr::testing::pumpEvents();
    }
    EXPECT_EQ(updater->notification, nullptr);
}

TEST_F(UpdaterTest, NoticesGoToTheMainWindowsNotificationsWithTheirTextsEscaped)
{
    useNotifications();
    updater->onCheckResult(result(true, "", "Request error: <b>bold</b> & more"));
    ASSERT_NE(updater->notification, nullptr);
    EXPECT_EQ(updater->notification->level, 1);
    // The heading's own markup stays in force while the error goes through notificationText. The
    // search below checks the escaping without relying on that function, by looking for the raw
    // tag.
    EXPECT_EQ(updater->notification->message,
              String("<b>Update Check Error</b><br/>An error occurred whilst checking for "
                     "updates:<br/>") +
                  notificationText("Request error: <b>bold</b> & more"));
    EXPECT_EQ(updater->notification->message.Find("<b>bold"), wxNOT_FOUND);

    updater->onCheckResult(result(true, "4.5"));
    EXPECT_EQ(updater->notification->level, 3);
    EXPECT_EQ(updater->notification->message,
              String("<b>No Updates Available</b><br/>You are already up to date.<br/>TXv4 "
                     "4.5.2.100"));
    // Two results have been shown by now, so a count of one proves that the second notice took the
    // place of the first.
    EXPECT_EQ(NotificationController::instance().notifications().size(), 1u);

    updater->onCheckResult(result(false, "4.6-beta"));
    const NotificationPtr update = updater->notification;
    EXPECT_EQ(update->message,
              String("<b>Update Available</b><br/>TXv4 version 4.6-beta is available to "
                     "download."));
    EXPECT_EQ(update->icon.name(), String("app-update.png"));
    ASSERT_EQ(update->buttons.size(), 2u);
    EXPECT_EQ(update->buttons[0].label, String("Download & Install Update..."));
    EXPECT_EQ(update->buttons[1].label, String("Remind Me Later"));
    EXPECT_TRUE(update->buttons[0].dismiss && update->buttons[1].dismiss);
    EXPECT_FALSE(update->buttons[1].action);

    // The action does nothing once the updater is gone.
    const auto install = update->buttons[0].action;
    updater.reset();
    EXPECT_TRUE(NotificationController::instance().notifications().empty());
    install();
}

TEST_F(UpdaterTest, TheTaskDialogOffersTheUpdateAndKeepsTheAutomaticCheckChoice)
{
    struct Seen
    {
        String heading, text, link, description, verification;
        bool checked = false;
    } seen;
    int answer = wxID_CANCEL;
    bool tick = false;
    // The hook stands in for the modal loop: it reads the controls, sets the check box and returns
    // the answer a user would give. It captures answer and tick by reference, so changing them
    // later steers the second dialog. The cast holds as long as each dialog run here is a
    // TaskDialog.
    const ModalRunnerHook::Scope runner([&](wxDialog& d) {
        auto& dialog = static_cast<TaskDialog&>(d);
        seen.heading = dialog.headingLabel->text();
        seen.text = dialog.textLabel->text();
        const auto* link = dynamic_cast<TaskButton*>(dialog.madeButtons.front());
        // If the first button is not a task link, the strings stay empty and the expectations
        // below fail, instead of the test crashing on a null pointer.
        if (link) {
            seen.link = link->task().title;
            seen.description = link->task().note;
        }
        seen.verification = dialog.verificationBox->GetLabel();
        seen.checked = dialog.verificationBox->GetValue();
        dialog.verificationBox->SetValue(tick);
        return answer;
    });

    updater->onCheckResult(result(true, "4.6"));
    EXPECT_EQ(seen.heading, String("Update TXv4?"));
    EXPECT_EQ(seen.text, String("An newer version is available to download."));
    EXPECT_EQ(seen.link, String("Update to version 4.6"));
    EXPECT_EQ(seen.description, String("You are currently running version 4.5.2"));
    EXPECT_EQ(seen.verification, String("Check for updates automatically"));
    EXPECT_TRUE(seen.checked);
    // Cancelled: no download, the choice kept.
    EXPECT_FALSE(updater->updatesEnabled());
    EXPECT_EQ(updater->progressDialog(), nullptr);

    updater->checkForUpdatesAuto(String(server.url("/feed.xml")));
    // With automatic checks turned off, the automatic call must not even start a request. The
    // check asked for further down still runs under the same setting.
    EXPECT_FALSE(updater->checker->checking());

    // Update: the installer goes into the Downloads folder under its cleaned name.
    server.put("/feed.xml", reply(200, feedText("4.6.1", server.url("/setup.run"), digest)));
    answer = wxID_YES;
    tick = true;
    updater->checkForUpdates(String(server.url("/feed.xml")));
    // Without the dialog, the notice shown instead says what went wrong.
    ASSERT_TRUE(pumpUntil([&] { return updater->progressDialog() != nullptr; }))
        << (updater->toaster.get() ? updater->toaster->message().toUtf8() : std::string());
    EXPECT_TRUE(updater->updatesEnabled());
    AppUpdaterProgressDialog* dialog = updater->progressDialog();
    EXPECT_EQ(dialog->item().filePath, String(installerPath().string()));
    ASSERT_TRUE(pumpUntil([&] { return dialog->installButton->IsEnabled(); }));
    EXPECT_EQ(dialog->updatingLabel->text(), String("Download completed"));
    EXPECT_EQ(dialog->statusLabel->text(), dialog->item().name + " 4.6.1 is ready to install");
    dialog->Close();
    korr::testing::pumpEvents();
}

TEST_F(UpdaterTest, TheDownloadDialogFollowsAReusedAndAFailedInstaller)
{
    // Already there and trusted: no download.
    writeFile(installerPath(), kSetupBody);
    writeFile(installerPath().string() + ".sig", key.sign(kSetupBody));
    AppUpdateItem item = downloadItem(digest);
    updater->downloadAndInstall(item);
    AppUpdaterProgressDialog* dialog = updater->progressDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return dialog->installButton->IsEnabled(); }));
    EXPECT_EQ(dialog->updatingLabel->text(), String("Installer was already downloaded"));
    EXPECT_EQ(server.server().connectionCount(), 0u);
    dialog->Close();
    korr::testing::pumpEvents();
    // The closed dialog has to be gone before the next download starts, so that progressDialog()
    // then gives the new one.
    wxTheApp->ProcessIdle();

    // Signed by someone else: the dialog says why and offers Close.
    std::filesystem::remove(installerPath());
    SigningKey other;
    // The body is unchanged, so the digest still matches and the signature alone causes the
    // failure. The good signature file from the first half is still on disk and must not be used
    // in its place.
    serveInstaller(kSetupBody, other.sign(kSetupBody));
    updater->downloadAndInstall(item);
    dialog = updater->progressDialog();
    ASSERT_NE(dialog, nullptr);
    // The button's label turning to Close marks the end of the failed download, so the texts are
    // read after this wait.
    ASSERT_TRUE(pumpUntil([&] { return dialog->cancelButton->GetLabel() == "Close"; }));
    EXPECT_EQ(dialog->updatingLabel->text(), String("Download Failed"));
    EXPECT_EQ(dialog->statusLabel->text(),
              String("The installer signature is present but not trusted."));
    EXPECT_FALSE(dialog->installButton->IsEnabled());
    dialog->Close();
    korr::testing::pumpEvents();
}

} // namespace
