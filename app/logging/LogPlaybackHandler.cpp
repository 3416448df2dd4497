/*
 * Plays a recorded log back as if its values came from the ECU. A playback thread derives the play
 * time from a tick source, reads the due samples of each channel and hands them over in ready
 * under lock_. The main thread swaps them into delivery, converts them through the mappings and
 * dispatches them to the data listeners. Control calls leave their wishes in flags and wake the
 * thread, which acts on them at the top of its loop. The channel list and the cursors are used by
 * the thread without the lock, so the list may change only while the thread is stopped.
 */
#include "app/logging/LogPlaybackHandler.h"

#include "app/calmodel/ISession.h"
#include "core/foundation/base/Exception.h"
#include "core/runtime/threads/MessageDelegate.h"
#include "core/runtime/time/Clocks.h"
#include "ecu/commsapi/CommsApi.h"
#include "ecu/memory/DataListenerRegistry.h"
#include "ecu/transactions/Ecu.h"
#include "platform/clock/Clock.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <utility>

namespace txcore {

// An empty poster or tick source is replaced by the program's message queue and the platform's
// millisecond timer. The signals are connected here once and serve every later run.
LogPlaybackHandler::LogPlaybackHandler(Poster poster, TickSource ticks)
    : poster_(std::move(poster)), ticks_(std::move(ticks)), self_(this)
{
    if (!poster_)
        poster_ = [](std::function<void()> call) {
            korr::MessageDelegateServer::instance().post(
                korr::makeMessageDelegate(std::move(call)));
        };
    if (!ticks_)
        ticks_ = [] { return korr::platform::timeGetTime(); };
    finished.connect([this](const korr::String& text) { stopped(text); });
    dataReady.connect([this] { onDataReady(); });
}

LogPlaybackHandler::~LogPlaybackHandler()
{
    // The thread uses members of this object, so it has to end before they are destroyed.
    korr::Thread::stop();
}

// ---- Control (main thread) ----

void LogPlaybackHandler::start(lumo::LogDataSource* source, const PlaybackSession& session)
{
    // Comes before any change to the channels, which a thread still playing would be reading.
    korr::Thread::stop();
    korr::ISession* live = session.get();
    if (!live || !live->vdf() || !source)
        return;
    session_ = session;
    source_ = source;
    channels_.clear();
    const lumo::LogDataSource::ChannelsState state = source->channelsState();
    if (state) {
        std::size_t index = 0;
        for (const lumo::LogChannelPtr& channel : state->all) {
            // Counted before the skips, so the stored index is the position in the full list: with
            // an internal channel first and a null third, the second and fourth entries keep 1 and
            // 3.
            const std::size_t at = index++;
            if (!channel)
                continue;
            // The program's own time and lap channels are not the log's.
            bool internal = false;
            for (const lumo::LogChannelPtr& own : state->internal)
                internal = internal || own == channel;
            if (internal)
                continue;
            LogPlaybackChannel entry;
            entry.channel = channel;
            entry.cursor.attach(channel);
            // A cursor has no current sample until it is positioned.
            entry.cursor.seekIndex(0);
            entry.name = channel->name();
            entry.index = int(at);
            channels_.push_back(std::move(entry));
        }
    }
    korr::TimeOfDayClock clock;
    clock.sync();
    // Moves log times, which count from the start of the log, to the clock reading at the start of
    // playback; the factor turns milliseconds into nanoseconds.
    dispatchOffset_ = lumo::TimeValue(clock.now()) * 1'000'000;
    routesValid_ = false;
    // Raised before the thread starts, because run() takes its number from here and notices
    // carrying an older number are dropped.
    ++run_;
    korr::Thread::start();
    announceStatus();
}

void LogPlaybackHandler::stop()
{
    korr::Thread::stop();
    source_.reset();
    channels_.clear();
    paused_.store(0);
    mappings_.clear();
    routesValid_ = false;
}

void LogPlaybackHandler::setPaused(bool paused)
{
    {
        // The flag changes under the lock although it is atomic: otherwise it could change between
        // the thread's check and its wait, and the wake-up would be missed.
        std::lock_guard g(lock_);
        paused_.store(paused ? 1 : 0);
    }
    wake_.notify_all();
    announceStatus();
}

void LogPlaybackHandler::setRate(double rate)
{
    {
        std::lock_guard g(lock_);
        // Zero, negative, infinite and NaN rates become 1.0, because the playback loop divides by
        // the rate.
        requestedRate_ = rate > 0.0 && std::isfinite(rate) ? rate : 1.0;
        rateChanged_.store(1);
    }
    wake_.notify_all();
}

double LogPlaybackHandler::rate() const
{
    std::lock_guard g(lock_);
    return requestedRate_;
}

lumo::TimeValue LogPlaybackHandler::position() const
{
    std::lock_guard g(lock_);
    return position_;
}

void LogPlaybackHandler::resolveMappings(const PlaybackSession& session)
{
    korr::ISession* live = session.get();
    if (!live)
        return;
    const vellora::Vdf* definition = live->vdf();
    for (LogChannelMapping& mapping : mappings_)
        mapping.resolve(definition);
    // New targets change which mappings count, so process has to build the routes again before its
    // next delivery.
    routesValid_ = false;
}

// While playback runs, the thread does the work when it sees the flag. Otherwise the values are
// also fetched and delivered here. If the thread is stopped, the flag stays set, and the next run
// begins at this time instead of at the start.
void LogPlaybackHandler::seek(lumo::TimeValue time)
{
    {
        std::lock_guard g(lock_);
        reposition_.store(1);
        position_ = time;
    }
    wake_.notify_all();
    if (!source_ || (isRunning() && !isPaused()))
        return;
    // Stopped or paused: the values at that time go out at once.
    for (LogPlaybackChannel& channel : channels_) {
        channel.delivery.clear();
        // A cursor of its own, since channel.cursor belongs to the playback thread, which may be
        // paused but alive.
        lumo::LogSampleCursor cursor(channel.channel);
        cursor.seekTime(time);
        readAhead(cursor, channel.delivery, time);
    }
    bool any = false;
    {
        std::lock_guard g(lock_);
        for (LogPlaybackChannel& channel : channels_) {
            if (!channel.delivery.empty()) {
                // Handed over through ready, the same way the thread does it, so that process has
                // one source to take from.
                std::swap(channel.ready, channel.delivery);
                channel.delivery.clear();
            }
            any = any || !channel.ready.empty();
        }
    }
    if (any)
        process();
}

void LogPlaybackHandler::announceStatus()
{
    korr::ISession* live = session_.get();
    vellora::Ecu* ecu = live ? live->ecu() : nullptr;
    if (ecu)
        ecu->commsStatusChanged(ecu->commsApi().statusWord());
}

// ---- Delivery (main thread) ----

void LogPlaybackHandler::onDataReady()
{
    // Reset before the pass: samples that arrive during it then post a new notice instead of
    // waiting unannounced.
    notifyPending_.store(0);
    vellora::CommsApi::setNotificationPending(true);
    vellora::CommsApi::runNotificationPass();
}

void LogPlaybackHandler::process()
{
    lumo::TimeValue published = 0;
    {
        std::lock_guard g(lock_);
        for (LogPlaybackChannel& channel : channels_) {
            // Swapping keeps the time under the lock short and lets both vectors reuse their
            // memory. After it delivery is the main thread's alone.
            std::swap(channel.delivery, channel.ready);
            channel.ready.clear();
        }
        published = position_;
    }
    if (!registry())
        return;
    // A listener may destroy this handler during the delivery; the guarded pointer then turns null
    // and the loop leaves without touching a member.
    korr::GuardedPtr<LogPlaybackHandler> self(this);
    if (!routesValid_)
        buildRoutes();
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        LogPlaybackChannel& channel = channels_[c];
        if (channel.delivery.empty())
            continue;
        for (std::size_t m : routes_[c]) {
            deliver(channel, mappings_[m]);
            // A listener may have stopped playback or replaced the mappings.
            if (!self || !routesValid_ || channels_.size() <= c)
                return;
        }
    }
    // Announced after the values, and just when it differs from the last one, so a repeated pass
    // does not repeat the signal.
    if (published != announced_) {
        announced_ = published;
        positionChanged(published);
    }
}

// Matches channels to mappings by name once, so that process need not search for each delivery.
// Mappings without a resolved target are left out. One channel may feed several mappings, which
// keep their list order, and a channel without a mapping gets an empty route.
void LogPlaybackHandler::buildRoutes()
{
    std::map<korr::String, std::vector<std::size_t>> bySource;
    for (std::size_t m = 0; m < mappings_.size(); ++m)
        if (mappings_[m].target)
            bySource[mappings_[m].source].push_back(m);
    routes_.assign(channels_.size(), {});
    for (std::size_t c = 0; c < channels_.size(); ++c) {
        const auto found = bySource.find(channels_[c].name);
        if (found != bySource.end())
            routes_[c] = found->second;
    }
    routesValid_ = true;
}

// Goes from the logged value to the mapping's physical value, from there to the target's raw
// value, and then to the bytes at the target's address, which is the form the listeners take.
void LogPlaybackHandler::deliver(LogPlaybackChannel& channel, const LogChannelMapping& mapping)
{
    vellora::EcuObject* target = mapping.target.get();
    vellora::DataListenerRegistry* listeners = registry();
    if (!target || !listeners)
        return;
    const vellora::EcuDataRef reference = target->address();
    const std::size_t count = channel.delivery.size();
    // Keeps the newest samples: with a limit of 8 and 20 samples waiting, delivery begins at index
    // 12.
    const std::size_t first = count > kDeliveredPerChannel ? count - kDeliveredPerChannel : 0;
    for (std::size_t i = first; i < count && i < channel.delivery.size(); ++i) {
        const PlaybackSample& sample = channel.delivery[i];
        const lumo::TimeValue t = sample.time + dispatchOffset_;
        const vellora::Var physical =
            mapping.scaling.apply(vellora::Var::fromTypedNumber(sample.value));
        const vellora::Var raw = target->scaledToRaw(physical, vellora::SiteIndex{});
        const vellora::EcuRaw bytes = target->encodeRaw(raw, target->rawType());
        // The listeners are given reference.size bytes to read, so an encoding shorter than that
        // is left out.
        if (bytes.length < reference.size)
            continue;
        const std::uint64_t us = std::uint64_t(t / 1000);
        // The time goes out as microseconds in two 32-bit halves: 5000000000 is 705032704 low and
        // 1 high.
        listeners->dispatch(reference, bytes.data.data(), std::uint32_t(us),
                            std::uint32_t(us >> 32));
    }
}

// ---- The playback thread ----

void LogPlaybackHandler::post(std::function<void()> call)
{
    poster_(std::move(call));
}

void LogPlaybackHandler::requestStop()
{
    {
        // Taking the lock and letting it go is enough: a thread that has checked its condition
        // holds the lock until it really waits, so the notification cannot fall in between.
        std::lock_guard g(lock_);
    }
    wake_.notify_all();
}

void LogPlaybackHandler::run()
{
    // Kept in a local because run_ belongs to the main thread and may have moved on when the
    // posted calls are carried out.
    const int run = run_;
    korr::GuardedPtr<LogPlaybackHandler> self = self_;
    post([self, run] {
        if (self && self->run_ == run)
            self->started();
    });
    korr::String text;
    // No exception may leave the thread function. Its text travels with the finished notice
    // instead, and an empty text means that playback ended without an error.
    try {
        playLoop();
    } catch (const korr::Exception& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = korr::String(e.what());
    } catch (...) {
        text = korr::String("Unspecified Error");
    }
    paused_.store(0);
    // Not live any more by the time the main thread hears of the end.
    clearRunFlag();
    post([self, run, text] {
        // A notice of an earlier run, arriving after a restart, is stale.
        if (self && self->run_ == run)
            self->finished(text);
    });
}

std::int64_t LogPlaybackHandler::nowUs() const
{
    return std::int64_t(ticks_()) * 1000;
}

// Ticks are in microseconds and log times in nanoseconds, hence the 1000. Three seconds after
// startUs at rate 2 the play time is 6000000000.
lumo::TimeValue LogPlaybackHandler::playTime(std::int64_t startUs) const
{
    return lumo::TimeValue(double((nowUs() - startUs) * 1000) * currentRate_);
}

PlaybackSample LogPlaybackHandler::sampleOf(const lumo::LogSampleCursor& cursor)
{
    PlaybackSample sample;
    sample.time = cursor.time();
    sample.value = cursor.isExhausted()
                       ? korr::TypedNumber::fromDouble(std::numeric_limits<double>::quiet_NaN())
                       : cursor.value();
    return sample;
}

// Fills the queue until its last sample is at or past until, or the channel ends. That last sample
// is not yet due; it also shows the caller that the channel has more to come.
void LogPlaybackHandler::readAhead(lumo::LogSampleCursor& cursor,
                                   std::vector<PlaybackSample>& queue, lumo::TimeValue until)
{
    // Of the samples due, only the newest few can reach the registry (the
    // delivery keeps the newest 8 of a hand-over), so once a channel has
    // more due than that, the older ones of the stretch are stepped over
    // (a search for the time) instead of read one by one.
    const std::size_t keep = kDeliveredPerChannel + 1;
    std::size_t read = 0;
    while ((queue.empty() || queue.back().time < until) && !cursor.isExhausted()) {
        queue.push_back(sampleOf(cursor));
        cursor.next();
        // The count equals keep once per call, so there is at most one jump.
        if (++read != keep || cursor.isExhausted() || cursor.time() >= until)
            continue;
        const std::int64_t here = cursor.index();
        // The search lands on a due sample no later than the last one due
        // (of several at one time it may take either end); from the few
        // before it the loop reads on to the first sample not yet due.
        if (cursor.seekTime(until - 1) && cursor.hasCurrent() && cursor.time() < until) {
            const std::int64_t due = cursor.index();
            // With samples at 0, 1, 2 and so on, until 1000 and keep 9, the loop has read 0 to 8,
            // finds 999 and goes on from 991. The maximum with here prevents a step back to
            // samples already read.
            cursor.seekIndex(std::max(here, due - std::int64_t(keep) + 1));
        } else {
            cursor.seekIndex(here);
        }
    }
}

void LogPlaybackHandler::playLoop()
{
    notifyPending_.store(0);
    std::int64_t startUs = nowUs();
    while (isRunning()) {
        lumo::TimeValue play = playTime(startUs);

        if (paused_.load()) {
            {
                // A seek that is already waiting keeps its time.
                std::lock_guard g(lock_);
                if (!reposition_.load())
                    position_ = play;
                // Time goes on while the thread waits. Requesting a reposition to the stored
                // position makes the code below set startUs anew, so the pause does not count as
                // played time.
                reposition_.store(1);
            }
            std::unique_lock g(lock_);
            while (paused_.load() && isRunning())
                wake_.wait(g);
            if (!isRunning())
                break;
        }

        if (reposition_.load()) {
            {
                std::lock_guard g(lock_);
                reposition_.store(0);
                rateChanged_.store(0);
                currentRate_ = requestedRate_;
                play = position_;
                // Chosen so that playTime gives the position again at this moment: for 10 seconds
                // at rate 2, startUs lies 5 seconds back.
                startUs = nowUs() - std::int64_t(double(position_) / currentRate_ / 1000.0);
            }
            for (LogPlaybackChannel& channel : channels_) {
                channel.cursor.seekTime(play);
                // The queued sample belongs to the old place; keeping it would mix it with those
                // read after the jump.
                channel.readAhead.clear();
            }
        } else if (rateChanged_.load()) {
            std::lock_guard g(lock_);
            // Keeps the position steady across the change of rate. At 10 seconds, going from rate
            // 1 to 2 sets startUs 5 seconds back, and 5 seconds at rate 2 are again 10.
            const std::int64_t delta = std::int64_t(double(play) / requestedRate_ / 1000.0);
            rateChanged_.store(0);
            currentRate_ = requestedRate_;
            startUs = nowUs() - delta;
        }

        for (LogPlaybackChannel& channel : channels_)
            readAhead(channel.cursor, channel.readAhead, play);

        bool news = false;
        bool exhausted = true;
        {
            std::lock_guard g(lock_);
            // A seek that came in during the reading has already written its own time, which must
            // not be overwritten with the old one.
            if (!reposition_.load()) {
                position_ = play;
                news = true;
            }
            for (LogPlaybackChannel& channel : channels_) {
                if (!channel.readAhead.empty()) {
                    std::swap(channel.ready, channel.readAhead);
                    channel.readAhead.clear();
                    // The sample not yet due returns to the queue for a later cycle. With play at
                    // 20 and samples at 5, 12 and 25, the first two are handed over and 25 stays.
                    if (channel.ready.back().time >= play) {
                        channel.readAhead.push_back(channel.ready.back());
                        channel.ready.pop_back();
                    }
                }
                news = news || !channel.ready.empty();
                // A channel that has more to come holds a sample back, so an empty queue means it
                // has ended. Playback is over when this is true of every channel, and at once when
                // there are none.
                exhausted = exhausted && channel.readAhead.empty();
            }
        }

        // One notice is under way at a time, however many cycles pass before the main thread gets
        // to it; process takes whatever has been handed over by then.
        if (news && notifyPending_.exchange(1) == 0) {
            korr::GuardedPtr<LogPlaybackHandler> self = self_;
            post([self] {
                if (self)
                    self->dataReady();
            });
        }

        if (exhausted) {
            if (!loop_.load())
                break;
            for (LogPlaybackChannel& channel : channels_)
                channel.cursor.seekIndex(0);
            // The next round counts from zero again, in step with the cursors set back to the
            // first sample.
            startUs = nowUs();
        }

        if (!isRunning())
            break;
        if (reposition_.load())
            continue;
        std::unique_lock g(lock_);
        // Sleeps for one cycle, but a stop, seek, pause or new rate ends the wait early, so
        // control calls take effect without waiting for the cycle to pass.
        wake_.wait_for(g, std::chrono::milliseconds(kCycleMs), [this] {
            return !isRunning() || reposition_.load() || rateChanged_.load() || paused_.load();
        });
        if (!isRunning())
            break;
    }
}

} // namespace txcore
