#include "core/runtime/http/HttpTransfers.h"

#include "core/runtime/threads/MainThreadQueue.h"
#include "platform/thread/ThreadId.h"

#include <curl/curl.h>
#include <stdexcept>

namespace korr::winhttp {

namespace {

// How long the thread sleeps in one wait when nothing wakes it; libcurl asks
// for shorter waits when its timers need them.
constexpr int kIdleWaitMs = 1000;

std::once_flag globalInitOnce;
bool globalInitOk = false;

} // namespace

std::shared_ptr<HttpTransfers> HttpTransfers::shared()
{
    std::call_once(globalInitOnce,
                   [] { globalInitOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    if (!globalInitOk)
        throw std::runtime_error("libcurl could not be initialised");
    // The requests' last steps post to the main thread's queue: made first,
    // it is destroyed after the thread below has been stopped and joined at
    // exit.
    MainThreadQueue::instance();
    // One thread for the life of the process, so that its connection, name
    // and TLS session caches outlive each request. A failed start throws out
    // of the initialisation and is tried again by the next call.
    static const std::shared_ptr<HttpTransfers> transfers = std::make_shared<HttpTransfers>();
    return transfers;
}

HttpTransfers::HttpTransfers()
{
    multi_ = curl_multi_init();
    if (!multi_)
        throw std::runtime_error("libcurl multi handle could not be made");
    thread_ = std::thread([this] { run(); });
}

HttpTransfers::~HttpTransfers()
{
    {
        std::lock_guard guard(mutex_);
        stop_ = true;
    }
    curl_multi_wakeup(multi_);
    // Sessions belong to requests, which are never destroyed by their own
    // steps; only a process ending from inside a step would get here on the
    // transfer thread, which cannot wait for itself.
    if (thread_.joinable()) {
        if (onTransferThread())
            thread_.detach();
        else
            thread_.join();
    }
    for (const auto& [easy, client] : running_)
        curl_multi_remove_handle(multi_, easy);
    curl_multi_cleanup(multi_);
}

bool HttpTransfers::onTransferThread() const
{
    return std::this_thread::get_id() == thread_.get_id();
}

std::size_t HttpTransfers::runningCount() const
{
    std::lock_guard guard(mutex_);
    return runningCount_;
}

void HttpTransfers::add(CURL* easy, TransferClient* client)
{
    if (onTransferThread()) {
        addNow(easy, client);
        return;
    }
    {
        std::lock_guard guard(mutex_);
        commands_.push_back({true, easy, client});
        ++queuedTicket_;
    }
    curl_multi_wakeup(multi_);
}

void HttpTransfers::remove(CURL* easy)
{
    if (onTransferThread()) {
        removeNow(easy);
        return;
    }
    std::unique_lock lock(mutex_);
    commands_.push_back({false, easy, nullptr});
    const std::uint64_t ticket = ++queuedTicket_;
    lock.unlock();
    curl_multi_wakeup(multi_);
    lock.lock();
    applied_.wait(lock, [&] { return appliedTicket_ >= ticket || stop_; });
}

void HttpTransfers::addNow(CURL* easy, TransferClient* client)
{
    if (running_.count(easy))
        return;
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
        client->transferEnded(easy, CURLE_FAILED_INIT);
        return;
    }
    running_[easy] = client;
    std::lock_guard guard(mutex_);
    runningCount_ = running_.size();
}

void HttpTransfers::removeNow(CURL* easy)
{
    if (running_.erase(easy))
        curl_multi_remove_handle(multi_, easy);
    std::lock_guard guard(mutex_);
    runningCount_ = running_.size();
}

void HttpTransfers::finishDone()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL* easy = message->easy_handle;
        const int code = message->data.result;
        auto it = running_.find(easy);
        if (it == running_.end())
            continue;
        TransferClient* client = it->second;
        removeNow(easy);
        client->transferEnded(easy, code);
    }
}

void HttpTransfers::run()
{
    platform::setThreadName(platform::currentThreadId(), "HTTP transfers");
    std::vector<Command> commands;
    for (;;) {
        std::uint64_t ticket;
        {
            std::lock_guard guard(mutex_);
            if (stop_)
                break;
            commands.swap(commands_);
            ticket = queuedTicket_;
        }
        for (const Command& c : commands) {
            if (c.add)
                addNow(c.easy, c.client);
            else
                removeNow(c.easy);
        }
        commands.clear();
        {
            std::lock_guard guard(mutex_);
            appliedTicket_ = ticket;
        }
        applied_.notify_all();

        int running = 0;
        curl_multi_perform(multi_, &running);
        finishDone();
        curl_multi_poll(multi_, nullptr, 0, kIdleWaitMs, nullptr);
    }
    std::lock_guard guard(mutex_);
    appliedTicket_ = queuedTicket_;
    applied_.notify_all();
}

} // namespace korr::winhttp
