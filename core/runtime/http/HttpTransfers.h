#pragma once
// The transfer thread of the HTTP client: one thread that drives every
// running request through libcurl's multi interface. Requests are handed in
// and taken out from any thread; the thread applies these commands between
// its rounds of work, so the multi handle is only ever used by it. Taking a
// request out waits until the thread has let go of it: no callback of the
// request runs afterwards.
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

typedef void CURL;
typedef void CURLM;

namespace korr::winhttp {

// What the transfer thread tells a request whose transfer ended.
class TransferClient
{
public:
    virtual ~TransferClient() = default;
    // On the transfer thread, after the transfer was taken out of the multi
    // handle; `curlCode` is libcurl's result. The client may hand the same
    // handle in again from here (it is added at once).
    virtual void transferEnded(CURL* easy, int curlCode) = 0;
};

class HttpTransfers
{
public:
    // The process's transfer thread, made on first use and kept until the
    // process ends (stopped and joined then). Throws std::runtime_error when
    // libcurl or the thread cannot be set up.
    static std::shared_ptr<HttpTransfers> shared();

    HttpTransfers();
    ~HttpTransfers();
    HttpTransfers(const HttpTransfers&) = delete;
    HttpTransfers& operator=(const HttpTransfers&) = delete;

    // Starts the transfer of a prepared easy handle.
    void add(CURL* easy, TransferClient* client);
    // Takes the handle out (when it is in) and waits until the thread has
    // done so. Must not be called from inside a libcurl callback.
    void remove(CURL* easy);

    bool onTransferThread() const;
    // Transfers under way, for tests.
    std::size_t runningCount() const;

private:
    struct Command
    {
        bool add;
        CURL* easy;
        TransferClient* client;
    };

    void run();
    void addNow(CURL* easy, TransferClient* client);
    void removeNow(CURL* easy);
    void finishDone();

    CURLM* multi_ = nullptr;
    mutable std::mutex mutex_;
    std::condition_variable applied_;
    std::vector<Command> commands_;            // guarded by mutex_
    std::uint64_t queuedTicket_ = 0;           // guarded by mutex_
    std::uint64_t appliedTicket_ = 0;          // guarded by mutex_
    bool stop_ = false;                        // guarded by mutex_
    std::map<CURL*, TransferClient*> running_; // the thread's; its size mirrored below
    std::size_t runningCount_ = 0;             // guarded by mutex_
    std::thread thread_;
};

} // namespace korr::winhttp
