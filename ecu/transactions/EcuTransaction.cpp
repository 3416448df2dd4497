#include "ecu/transactions/EcuTransaction.h"

#include "ecu/commsapi/CommsCommand.h"
#include "ecu/definition/Vdf.h"
#include "ecu/definition/VdfLookup.h"
#include "ecu/objects/EcuObject.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/transactions/EcuTxnControl.h"
#include "ecu/values/EcuRaw.h"
#include "ecu/values/Var.h"

#include <algorithm>

namespace vellora {

namespace {
const char* const kEeStatusObjectName = "Stat Prog EE";
} // namespace

EcuTransaction::EcuTransaction(const korr::String& title) : title_(title)
{
    clock_.sync();
}

EcuTransaction::~EcuTransaction()
{
    if (EcuTxnControl* c = control_.get())
        c->unregisterTransaction(this);
}

bool EcuTransaction::start(IEcuMediator* host, const TransactionSignals& signals)
{
    host_ = korr::GuardedPtr<IEcuMediator>(host, korr::GuardedPtr<IEcuMediator>::Untracked{});
    ecu_ = host ? host->ecu() : nullptr;
    clientSignals_ = signals;
    connectRequestSignals();
    EcuTransaction* const remembered = predecessor_.get();
    if (aborted_) {
        completedSignal.emit(ecuerror::kAborted, this);
        return false;
    }
    // No strong reference here: a transaction that nobody holds yet may
    // complete and die inside run.
    korr::GuardedPtr<EcuTransaction> alive(this);
    bool underWay = false;
    try {
        underWay = run();
    } catch (...) {
        if (alive)
            handleException(std::current_exception());
        return false;
    }
    if (!alive)
        return false;
    if (underWay && predecessor_.get() == remembered) {
        startedSignal.emit(this);
        if (IEcuMediator* h = host_.get())
            h->transactionStarted(this);
    }
    return underWay;
}

void EcuTransaction::connectRequestSignals()
{
    requestSignals_ = TransactionSignals();
    connectGuarded(*requestSignals_.operation,
                   [this](std::int64_t value) { clientSignals_.operation->emit(value); });
    connectGuarded(*requestSignals_.progress, [this](double value) {
        progress_ = value;
        clientSignals_.progress->emit(value);
    });
    connectGuarded(*requestSignals_.logMessage,
                   [this](const korr::String& text, CommsMsgLevel level) {
                       messageSignal.emit(this, text, level);
                       clientSignals_.logMessage->emit(text, level);
                   });
    connectGuarded(*requestSignals_.failed,
                   [this](EcuError code) { clientSignals_.failed->emit(code); });
    connectGuarded(*requestSignals_.guiMessage,
                   [this](const korr::String& text) { clientSignals_.guiMessage->emit(text); });
    connectGuarded(*requestSignals_.completed, [this](EcuError) { pendingRequestId_ = 0; });
}

void EcuTransaction::refreshEcu()
{
    IEcuMediator* h = host_.get();
    ecu_ = h ? h->ecu() : nullptr;
}

void EcuTransaction::attachRequestSignals(RequestId id)
{
    pendingRequestId_ = id;
    if (Ecu* e = ecu_.get(); e && id != 0)
        e->commsApi().attachSignals(id, requestSignals_);
}

bool EcuTransaction::requestQueued(RequestId id)
{
    attachRequestSignals(id);
    if (id != 0)
        return true;
    complete(ecuerror::kRequestNotCreated);
    return false;
}

void EcuTransaction::complete(EcuError code)
{
    EcuTransactionPtr self;
    if (refCount() > 0)
        self = this;
    resultCode_ = code;
    pendingRequestId_ = 0;
    completedSignal.emit(code, this);

    if (followUp_ && code == 0) {
        korr::GuardedPtr<EcuTransaction> next = followUp_.guarded();
        if (IEcuMediator* h = host_.get())
            h->runImmediately(next.get(), clientSignals_);
        if (EcuTransaction* n = next.get(); n && n->predecessor_.get() == this)
            n->predecessor_.reset();
        followUp_.reset();
        if (IEcuMediator* h = host_.get())
            h->transactionComplete(this, 0);
        return;
    }

    if (code != 0)
        clientSignals_.failed->emit(code);
    clientSignals_.completed->emit(code);

    // A follow-up that ends before its predecessor handed over takes the
    // predecessor down with it; one that already completed (it failed and
    // is ending its follow-ups, or it handed over) is not completed twice.
    if (EcuTransaction* p = predecessor_.get()) {
        p->followUp_.reset();
        if (p->isPending())
            p->complete(code);
        predecessor_.reset();
    }

    if (IEcuMediator* h = host_.get()) {
        h->transactionComplete(this, code);
        if (code == ecuerror::kException)
            if (EcuTransactionPtr next = followUp_)
                next->complete(ecuerror::kException);
    }
}

void EcuTransaction::fail(EcuError code)
{
    if (code != 0)
        complete(code);
}

bool EcuTransaction::abort()
{
    if (EcuTransaction* p = predecessor_.get())
        return p->abort();
    return abortFromHere();
}

bool EcuTransaction::abortFromHere()
{
    // A cancel the engine answers at once can end this transaction and drop
    // it from its predecessor's chain, its last owner: it stays alive until
    // its abort returns, and so does its follow-up.
    EcuTransactionPtr self;
    if (refCount() > 0)
        self = this;
    if (resultCode_ == kPending)
        aborted_ = true;
    if (Ecu* e = ecu_.get(); e && pendingRequestId_ != 0)
        e->commsApi().cancelRequest(pendingRequestId_);
    if (EcuTransactionPtr next = followUp_)
        if (next->abortFromHere())
            aborted_ = true;
    return aborted_;
}

void EcuTransaction::onEeCommit(EcuError code)
{
    if (code == 0)
        log("EE commit completed.", CommsMsgInfo);
    else
        log("EE commit failed.", CommsMsgError);
    complete(code);
}

void EcuTransaction::log(const korr::String& text, CommsMsgLevel level)
{
    if (IEcuMediator* h = host_.get()) {
        h->commsMonitorText(text, level);
        h->onStatusMessage(0, text, level);
    }
    clientSignals_.logMessage->emit(text, level);
}

bool EcuTransaction::isReady() const
{
    const Ecu* e = ecu_.get();
    return e && e->commsApi().isReady();
}

bool EcuTransaction::hasDefinition() const
{
    const Ecu* e = ecu_.get();
    return e && e->vdf();
}

bool EcuTransaction::needsSynchronise() const
{
    const Ecu* e = ecu_.get();
    if (e && e->commsApi().isStopping())
        return false;
    if (!isReady())
        return true;
    return !e->calibration() || !e->synchronised();
}

bool EcuTransaction::runSubTransaction(const korr::GuardedPtr<EcuTransaction>& sub)
{
    EcuTransaction* s = sub.get();
    if (!s)
        return false;
    if (closeConnectionOnFailure_)
        s->closeConnectionOnFailure_ = true;
    else
        closeConnectionOnFailure_ = s->closeConnectionOnFailure_;
    s->setFollowUp(this);
    connectRequestSignals();
    IEcuMediator* h = host_.get();
    if (!h)
        return false;
    const bool started = h->runImmediately(s, clientSignals_);
    // This transaction may be gone after this call (it lives on as the
    // sub-transaction's follow-up, or not at all).
    h->removeTransaction(this);
    return started;
}

void EcuTransaction::setFollowUp(const korr::GuardedPtr<EcuTransaction>& nextPtr)
{
    EcuTransaction* next = nextPtr.get();
    // Keeps the old follow-up alive while it is moved behind `next`.
    EcuTransactionPtr old = followUp_;
    if (next) {
        next->closeConnectionOnFailure_ = closeConnectionOnFailure_;
        if (old && old.get() != next)
            next->setFollowUp(old.guarded());
    }
    followUp_ = next;
    if (!next)
        return;
    if (control_)
        next->setControl(control_);
    else if (next->control_)
        setControl(next->control_);
    if (next->predecessor_.get() != this)
        next->predecessor_ = this;
}

void EcuTransaction::setControl(const korr::GuardedPtr<EcuTxnControl>& control)
{
    auto assign = [&control](EcuTransaction& t) {
        if (t.control_.get() == control.get() && t.control_)
            return;
        if (EcuTxnControl* previous = t.control_.get())
            previous->unregisterTransaction(&t);
        t.control_ = control;
        if (EcuTxnControl* c = control.get())
            c->registerTransaction(&t);
    };
    assign(*this);
    for (EcuTransaction* p = predecessor_.get(); p && p != this; p = p->predecessor_.get())
        assign(*p);
    for (EcuTransaction* f = followUp_.get(); f && f != this; f = f->followUp_.get())
        assign(*f);
}

double EcuTransaction::elapsedSeconds() const
{
    const std::uint64_t micro = std::uint64_t(clock_.elapsed()) * 1000u;
    return double(micro / 1000u) / 1000.0;
}

void EcuTransaction::restartClock()
{
    clock_.sync();
}

void EcuTransaction::updateClock()
{
    clock_.now();
}

void EcuTransaction::handleException(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const korr::Exception& e) {
        log(e.message(), CommsMsgError);
    } catch (const std::exception& e) {
        log(korr::String::fromUtf8(e.what()), CommsMsgError);
    }
    if (isPending())
        complete(ecuerror::kException);
}

// ---- Definition selection ----

EcuError EcuTransaction::selectDefinition(const EcuIdentity& identity)
{
    IEcuMediator* h = host();
    if (!h)
        return ecuerror::kException;
    std::shared_ptr<Vdf> found;
    try {
        found = h->findDefinition(EcuIdentityList{identity});
    } catch (const EcuInstallationInProgress&) {
        return ecuerror::kBusy;
    } catch (const korr::Exception& error) {
        log(error.message(), CommsMsgError);
        return ecuerror::kException;
    }
    if (!found) {
        complete(ecuerror::kDefinitionFileError);
        return ecuerror::kDefinitionFileError;
    }
    const Vdf* loaded = ecu() ? ecu()->vdf() : nullptr;
    if (loaded &&
        (loaded == found.get() || EcuIdentity::matches(loaded->identity(), found->identity()))) {
        const korr::String version = loaded->version();
        if (!version.empty() && version == found->version())
            return 0;
    }
    if (!h->closeCalibration()) {
        complete(ecuerror::kAbortedByUser);
        return ecuerror::kAbortedByUser;
    }
    h->setVdf(found);
    refreshEcu();
    return 0;
}

// ---- EE programming ----

bool EcuTransaction::programEe()
{
    if (!hasDefinition())
        return false;
    log("Program EE...", CommsMsgInfo);
    connectRequestSignals();
    // Whatever the program-control request answers, the ECU is then asked
    // whether it is still committing.
    connectGuarded(*requestSignals_.completed, [this](EcuError) {
        if (!waitForEeCommit())
            complete(0);
    });
    const RequestId id = ecu_->commsApi().programControl();
    attachRequestSignals(id);
    return id != 0;
}

namespace {
EcuObject* findEeStatusObject(const Ecu* ecu)
{
    Vdf* definition = ecu ? ecu->vdf() : nullptr;
    if (!definition)
        return nullptr;
    VdfItem* item = definition->findItem(kEeStatusObjectName);
    return item ? item->asEcuObject() : nullptr;
}
} // namespace

RequestId EcuTransaction::queueEeStatusRead()
{
    Ecu* e = ecu_.get();
    if (!e || !eeStatusObject_)
        return 0;
    CommsCommand access;
    const EcuDataRef range{eeStatusObject_->baseAddress(), eeStatusObject_->elementSize(),
                           eeStatusObject_->page()};
    access.set(range, commscode::kRead, access.option, true);
    return e->commsApi().memoryRequest(access);
}

bool EcuTransaction::waitForEeCommit()
{
    if (!hasDefinition())
        return false;
    eeStatusObject_ = findEeStatusObject(ecu_.get());
    if (!eeStatusObject_)
        return false;
    log("Waiting for ECU to commit data to non-volatile storage...", CommsMsgInfo);
    connectRequestSignals();
    // Each read reports its bytes just before it completes; the next read
    // is queued from the completion, after the pending id was cleared, so
    // that an abort always finds the read in flight.
    auto committing = std::make_shared<int>(-1); // -1 no answer, 0 done, 1 committing
    connectGuarded(*requestSignals_.memoryResult, [this, committing](const MemoryResult& r) {
        onEePoll(r);
        *committing = isPending() ? 1 : 0;
    });
    connectGuarded(*requestSignals_.completed, [this, committing](EcuError code) {
        const int state = *committing;
        *committing = -1;
        if (code != 0 || !isPending()) {
            fail(code);
            return;
        }
        if (state != 1) {
            // The read succeeded without bringing back a value.
            onEeCommit(ecuerror::kUnspecified);
            return;
        }
        const RequestId id = queueEeStatusRead();
        attachRequestSignals(id);
        if (id == 0)
            onEeCommit(ecuerror::kRequestNotCreated);
    });
    const RequestId id = queueEeStatusRead();
    attachRequestSignals(id);
    return id != 0;
}

void EcuTransaction::onEePoll(const MemoryResult& result)
{
    eeStatusObject_ = findEeStatusObject(ecu_.get());
    if (!eeStatusObject_) {
        onEeCommit(ecuerror::kUnspecified);
        return;
    }
    const comms::SmallBuffer& bytes = result.command.data;
    const EcuRaw raw(bytes.data(), std::min<std::size_t>(bytes.size(), 8));
    const Var value = eeStatusObject_->realFromRaw(eeStatusObject_->decodeRaw(raw));
    if (value.isUndefined())
        onEeCommit(ecuerror::kUnspecified);
    else if (value.toDouble() == 0.0)
        onEeCommit(0);
}

} // namespace vellora
