/*
 * Walks folders on a worker thread, loads each definition file and runs the query on it, sending
 * records and messages out through the signal proxies. run() lists the files, onFile() loads one
 * and turns its failures into messages, and searchFile() either searches directly or, when the
 * query has scripts, posts the search to the main thread and waits. That wait is governed by the
 * lock and flags of a shared Rendezvous, which requestStop() also uses to end it.
 */
#include "app/calibration_tools/FindThread.h"

#include "app/calibration_tools/FindQuery.h"
#include "app/scripting/JSPlatform.h"
#include "core/foundation/base/Exception.h"
#include "core/foundation/paths/Paths.h"
#include "core/runtime/files/Files.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "ecu/calibration/NullCalibration.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfFile.h"
#include "ecu/install/DefinitionFiles.h"
#include "ecu/install/EcuDefArchive.h"
#include "ecu/services/EcuServices.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace txcore {

// Held by shared pointer because a posted call can still sit in the main thread's queue after the
// FindThread is gone; the call keeps its own reference, so the lock it takes first still exists.
struct FindThread::Rendezvous
{
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false;
};

namespace {

// One file's search handed to the main thread.
struct MainThreadSearch
{
    bool started = false;
    bool done = false;
    bool abandoned = false;
    korr::RCPtr<korr::FindRecords> result;
    std::exception_ptr failure;
};

} // namespace

std::shared_ptr<vellora::Vdf> loadFoundDefinition(const korr::String& path)
{
    if (!korr::isRegularFile(path))
        return nullptr;
    const vellora::EcuServices& services = *vellora::EcuServices::defaults();
    if (vellora::isVdfFile(path))
        return std::shared_ptr<vellora::Vdf>(vellora::loadVdfFile(path));
    if (!vellora::isEcuDefArchiveFile(path, services))
        return nullptr;
    const vellora::EcuDefArchive archive(path, services.definitionArchiveKeys);
    const auto& items = archive.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Items of other kinds are passed over, and the first definition ends the loop, so further
        // definitions in the same archive are not searched.
        if (items[i].kind != std::uint16_t(vellora::EcuDefItemKind::Definition))
            continue;
        const vellora::ArchiveBytes bytes =
            items[i].encrypted ? archive.readItem(i, archive.key(items[i].keyId))
                               : archive.readItem(i);
        return std::shared_ptr<vellora::Vdf>(vellora::loadVdfBytes(bytes.data(), bytes.size()));
    }
    return nullptr;
}

FindThread::FindThread(std::vector<korr::String> folders, std::unique_ptr<FindQuery> query,
                       Loader loader)
    : folders_(std::move(folders)), query_(std::move(query)),
      loader_(loader ? std::move(loader) : Loader(&loadFoundDefinition)),
      rendezvous_(std::make_shared<Rendezvous>())
{
    // The definitions searched are not the program's: their scripts stay
    // off its isolate, on one the search thread makes, which needs the
    // engine started.
    query_->setOwnIsolate(true);
    // The query compiles its scripts only on its first search, so both the isolate choice above
    // and the engine start here come in time for it.
    if (query_->hasScripts())
        startJavaScriptPlatformIfLeft();
}

FindThread::~FindThread()
{
    // Stops the worker while the members and the requestStop() override still exist; run() uses
    // both the folders and the query until it returns.
    stop();
}

void FindThread::requestStop()
{
    keepGoing_.store(false);
    // The flag is set under the lock that the waiting worker holds while it tests its condition.
    // Otherwise the notification could fall between that test and the sleep, and the worker would
    // miss it.
    std::lock_guard<std::mutex> guard(rendezvous_->lock);
    rendezvous_->stopping = true;
    rendezvous_->wake.notify_all();
}

void FindThread::run()
{
    for (const korr::String& folder : folders_) {
        if (stopping())
            break;
        if (!korr::isDirectory(folder)) {
            messageProxy_(korr::String(korr::translate("Couldn't open directory \"%1\"")).arg(folder));
            continue;
        }
        for (const wchar_t* pattern : {L"*.vdf", L"*.ecudef"}) {
            if (stopping())
                break;
            korr::ScanFolderOptions options;
            options.folder = folder;
            options.recursive = true;
            options.followFolderLinks = false;
            options.keepGoing = &keepGoing_;
            std::vector<korr::String> files;
            korr::scanFolder(options, korr::String(pattern), files);
            for (const korr::String& path : files) {
                if (stopping())
                    break;
                onFile(path);
                std::this_thread::yield();
            }
        }
    }
    // Emitted after a stop as well as after a complete walk, since each early exit above only
    // breaks out of its loop.
    finishedProxy_();
}

void FindThread::onFile(const korr::String& path)
{
    try {
        std::shared_ptr<vellora::Vdf> vdf = loader_(path);
        if (!vdf)
            return;
        // Null means the search was stopped or could not be posted. A file searched without a
        // match gives an empty list instead, which is still emitted.
        korr::RCPtr<korr::FindRecords> found = searchFile(vdf, path);
        if (found)
            recordsProxy_(found, path);
    } catch (const korr::Exception& e) {
        messageProxy_(korr::String(korr::translate("Could not process ECU Definition file \"%1\": %2"))
                          .arg(path)
                          .arg(e.message()));
    } catch (const std::exception& e) {
        messageProxy_(korr::String(korr::translate("Could not process ECU Definition file \"%1\": %2"))
                          .arg(path)
                          .arg(korr::String::fromUtf8(e.what())));
    } catch (...) {
        // Nothing a file holds may end the walk, nor the program with it.
        messageProxy_(korr::String(korr::translate("Could not process ECU Definition file \"%1\": %2"))
                          .arg(path)
                          .arg(korr::String(korr::translate("Unknown error"))));
    }
}

korr::RCPtr<korr::FindRecords> FindThread::searchFile(const std::shared_ptr<vellora::Vdf>& vdf,
                                                      const korr::String& path)
{
    vellora::NullCalibration calibration(vdf);
    if (!query_->hasScripts())
        return query_->search(calibration, path);

    const std::shared_ptr<Rendezvous> rendezvous = rendezvous_;
    auto call = std::make_shared<MainThreadSearch>();
    FindQuery* query = query_.get();
    // The query and the calibration are touched only while this thread
    // waits for the call: an abandoned call does nothing.
    const bool posted = korr::MessageDelegateServer::instance().post(
        korr::makeMessageDelegate([rendezvous, call, query, &calibration, path] {
            {
                std::lock_guard<std::mutex> guard(rendezvous->lock);
                // The decision to start and the worker's decision to give up are made under the
                // same lock, so exactly one of them wins. After an abandonment, query and
                // calibration may be gone and must not be touched.
                if (call->abandoned)
                    return;
                call->started = true;
            }
            korr::RCPtr<korr::FindRecords> result;
            std::exception_ptr failure;
            try {
                result = query->search(calibration, path);
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard<std::mutex> guard(rendezvous->lock);
            call->result = std::move(result);
            call->failure = failure;
            call->done = true;
            rendezvous->wake.notify_all();
        }));
    if (!posted)
        return nullptr;
    std::unique_lock<std::mutex> guard(rendezvous->lock);
    // A stop ends the wait only while the call has not started. Once it has, the worker must stay
    // until done is set, because the main thread is using the calibration on this function's
    // stack.
    rendezvous->wake.wait(guard, [&] {
        return call->done || (rendezvous->stopping && !call->started);
    });
    if (!call->done) {
        call->abandoned = true;
        return nullptr;
    }
    // Carries an exception from the main thread over to the worker, where onFile() reports it like
    // a loading error.
    if (call->failure)
        std::rethrow_exception(call->failure);
    return call->result;
}

} // namespace txcore
