/*
 * Implements a log channel whose samples are computed by a script: the script is compiled into a
 * program, which is installed in a core object that then answers the reads. Every invalidation
 * raises version_, and an accepted install copies it to compiledVersion_. compile() copies its
 * inputs under the channel lock, parses and binds without that hold, and starts again if the
 * version moved meanwhile. Descriptions are not edited in place on a live channel: a clone is
 * changed and then set. Setters, dependency notices and applyDescription lead to invalidateLocked,
 * while listeners and the host are told after the method's own lock is released.
 */
#include "analysis/math/MathChannel.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/SampleCursor.h"
#include "analysis/logs/LogRate.h"
#include "analysis/math/AdjustmentScript.h"
#include "analysis/math/MathGrammar.h"
#include "analysis/math/MathProgram.h"
#include "analysis/math/MathVMException.h"
#include "platform/thread/ThreadId.h"

#include <optional>
#include <utility>

namespace lumo {

namespace {

using Fields = LogChannelInfoFields;

constexpr std::uint8_t kMathDataType = 0x48;

// The description a math channel is made with: a copy, marked.
LogChannelInfoPtr mathCopy(const LogChannelInfoPtr& description)
{
    // A null description gives a fresh one, so the base constructor gets a usable object either
    // way, and the caller's description is left unmarked.
    LogChannelInfoPtr copy =
        description ? description->cloneWithSensor() : LogChannelInfo::create();
    copy->flags |= Fields::kMathChannel;
    copy->rawField.setRawType(kMathDataType);
    // The rate stays undefined until acceptInstall takes over the one of the program's time base.
    copy->setRate(LogRate(LogRate::Undefined, korr::RationalS64{1, 1}));
    if (!copy->sensor())
        copy->ensureSensor();
    return copy;
}

// The script into the program.
MathStatus parseMathScript(MathProgram& program, const korr::String& script,
                           const MathInfoPtr& info)
{
    return parseMathProgram(script, program, nullptr, info);
}

bool sameStatus(const MathStatus& a, const MathStatus& b)
{
    // Position and length count too, so the same message at another place in the script is a new
    // status, and finishCompile reports it.
    return a.ok == b.ok && a.position == b.position && a.length == b.length &&
           a.message == b.message;
}

bool sameLayers(const std::vector<LayerEntry>& a, const std::vector<LayerEntry>& b)
{
    // The sizes must match before the loop indexes b with a's range. The comparison goes by
    // position, so the same entries in another order count as a change.
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i].reference == b[i].reference) || a[i].laps != b[i].laps ||
            a[i].lapStartDistances != b[i].lapStartDistances ||
            a[i].lapEndDistances != b[i].lapEndDistances || a[i].source != b[i].source)
            return false;
    }
    return true;
}

} // namespace

// ---- The channel lock with its holder ----

MathChannel::Lock::Lock(const MathChannel& channel) : channel_(&channel)
{
    lock_.emplace(channel);
}

MathChannel::Lock::~Lock()
{
    unlock();
}

// May be called ahead of the destructor to end the hold early. The null channel_ marks the lock as
// released, so the destructor's own call then does nothing.
void MathChannel::Lock::unlock()
{
    if (!channel_)
        return;
    lock_.reset();
    channel_ = nullptr;
}

// True just for the thread that holds the lock; while another thread holds it the answer is false.
bool MathChannel::lockHeldByCurrentThread() const
{
    return channelLockOwner() == korr::platform::currentThreadId();
}

// ---- Construction ----

MathChannel::MathChannel(const LogChannelInfoPtr& description, LogDataSource* source)
    : LogChannel(mathCopy(description), source)
{
    core_ = std::make_unique<MathChannelCore>(*this);
    const LogChannelInfoPtr own = this->description();
    // An adjustment channel's script is made from the settings in its description, so it is built
    // here before a first compile can read it. The description is already set by the base class,
    // hence another clone.
    if (own && (own->flags & Fields::kAdjustment)) {
        LogChannelInfoPtr copy = own->cloneWithSensor();
        rebuildAdjustmentScript(*copy);
        setDescription(copy);
    }
}

MathChannel::~MathChannel() = default;

// Puts the same marks as mathCopy straight into the caller's object, without a clone, and sets the
// name as well.
void MathChannel::initMathDescription(LogChannelInfo& description, const korr::String& name)
{
    description.flags |= Fields::kMathChannel;
    description.rawField.setRawType(kMathDataType);
    description.setRate(LogRate(LogRate::Undefined, korr::RationalS64{1, 1}));
    if (!description.sensor())
        description.ensureSensor();
    description.name = name;
}

void MathChannel::rebuildAdjustmentScript(LogChannelInfo& description)
{
    // Once the source is gone the builder gets null instead of a pointer to it.
    lumo::buildAdjustmentScript(description, isSourceGone() ? nullptr : source());
}

// ---- State ----

MathStatus MathChannel::status() const
{
    Lock lock(*this);
    return status_;
}

std::uint32_t MathChannel::version() const
{
    Lock lock(*this);
    return version_;
}

bool MathChannel::isDirty()
{
    Lock lock(*this);
    return isStaleLocked();
}

int MathChannel::compiledVersion()
{
    Lock lock(*this);
    return static_cast<int>(compiledVersion_);
}

bool MathChannel::hasMathContext() const
{
    Lock lock(*this);
    return bool(mathInfo_);
}

korr::String MathChannel::script() const
{
    const LogChannelInfoPtr d = description();
    return d ? d->script : korr::String();
}

void MathChannel::setScript(const korr::String& text)
{
    Lock lock(*this);
    const LogChannelInfoPtr d = description();
    // Setting the same text again returns early and so keeps the compiled program.
    if (!d || d->script == text)
        return;
    LogChannelInfoPtr copy = d->cloneWithSensor();
    copy->script = text;
    // The new text and the raised version are set under one hold of the lock, so a compile cannot
    // note the new version and still read the old script.
    setDescription(copy);
    invalidateLocked();
}

// Asks the host for a rebuild and compiles nothing itself. Without a source, with a source that is
// gone or without a host it does nothing, and a stale channel stays stale until compile() is
// called.
void MathChannel::scheduleRecompute()
{
    if (LogDataSource* owner = source()) {
        if (!isSourceGone()) {
            if (LogDataSourceHost* host = owner->host())
                host->requestChannelRebuild();
        }
    }
}

// ---- Invalidation ----

void MathChannel::invalidateLocked()
{
    // The caller must hold the channel lock. Raising the version is what turns away a compile
    // under way: if it noted version 4 and this makes it 5, acceptInstall finds 4 != 5 and
    // refuses, and compile() goes round again. Peak data and the value-to-time state are cleared
    // because they belong to the old result.
    unqueueFromProcessing();
    core_->requestStop();
    ++version_;
    clearPeakData();
    setValueToTime({});
}

void MathChannel::invalidate()
{
    Lock lock(*this);
    invalidateLocked();
}

void MathChannel::invalidateAndNotify()
{
    {
        Lock lock(*this);
        invalidateLocked();
    }
    // Sent after the scope above has ended, so listeners do not run under the lock taken here.
    notifyPeakDataChanged();
}

// ---- Compile ----

MathStatus MathChannel::compile()
{
    const std::uint32_t self = korr::platform::currentThreadId();
    MathStatus previous;
    bool firstPass = true;
    for (;;) {
        std::uint32_t noted = 0;
        std::vector<LayerEntry> layers;
        std::int32_t alignment = 0;
        korr::String text;
        MathInfoPtr info;
        {
            Lock lock(*this);
            // A channel that is up to date returns its stored status, which may be a failure: a
            // broken script is not parsed again until something raises the version.
            if (!isStaleLocked())
                return status_;
            if (firstPass) {
                // Kept from the first pass, so that finishCompile compares with the status from
                // before this call and not with one set during a discarded pass.
                previous = status_;
                firstPass = false;
            }
            // Entries are keyed by thread, so meeting one's own entry for the same version means
            // the channel is reached again from its own compile. If A reads B and B reads A,
            // compiling A binds B, whose bind compiles A again, and that inner call throws here.
            // Another thread has its own entry and may compile at the same time; acceptInstall
            // lets one of them win.
            const auto entry = compiling_.find(self);
            if (entry != compiling_.end() && entry->second == version_)
                throw MathVMException(
                    korr::String(korr::translate("Recursive channel reference [%0]")).arg(name()));
            compiling_[self] = version_;
            noted = version_;
        }
        // The guard's entry goes on every way out of this pass; a compile
        // that re-enters this channel meanwhile still meets it.
        struct Guard
        {
            MathChannel& channel;
            std::uint32_t self;
            std::uint32_t noted;
            ~Guard()
            {
                Lock lock(channel);
                const auto entry = channel.compiling_.find(self);
                // A nested compile of a newer version on this thread overwrites the entry and
                // erases it again, so it may be gone by now. The comparison limits the removal to
                // an entry of this pass's version.
                if (entry != channel.compiling_.end() && entry->second == noted)
                    channel.compiling_.erase(entry);
            }
        } guard{*this, self, noted};
        {
            // The version may have risen since it was noted. The inputs read here are then newer
            // than noted, and the install refuses the pass.
            Lock lock(*this);
            layers = layers_;
            alignment = layerAlignment_;
            unqueueFromProcessing();
            const LogChannelInfoPtr d = description();
            text = d ? d->script : korr::String();
            // This throw and the one for a missing context come before the try block, so they
            // reach the caller and nothing is installed. The version stays uncompiled, and a later
            // call tries again.
            if (!d || !(d->flags & kMathsAllowed))
                throw korr::Exception(korr::translate("Maths is not allowed on this file"));
            info = mathInfo_;
            if (!info)
                throw MathVMException(korr::translate("Waiting for math context..."));
        }

        auto program = std::make_unique<MathProgram>(info);
        MathStatus result;
        bool accepted = false;
        try {
            result = parseScript(*program, text, info);
            if (result.ok) {
                // A program that reads no layers is bound to one entry, the channel's own source,
                // with alignment 0. Just the local copies change; layers_ keeps what setLayers
                // stored for a later script that does use layers.
                if (!program->usesLayers() && source()) {
                    layers.assign(1, LayerEntry(LogDataSourcePtr(source())));
                    alignment = 0;
                }
                // A failed bind does not end the pass: the program is still installed, together
                // with a result that is no longer ok.
                if (!bindProgram(*program, layers, alignment))
                    result.ok = false;
            }
            // Must be asked before the move below, which leaves program null. Inputs that are not
            // ready yet lead to a request for another rebuild.
            if (!program->inputsReady())
                scheduleRecompute();
            accepted = core_->install(std::move(program), noted, result);
        } catch (const korr::Exception& error) {
            // The failure counts as compiled for its version: an empty
            // program is installed with it, and the names the new program
            // referenced stay known so that a change of one recompiles.
            MathStatus failed;
            failed.ok = false;
            failed.position = -1;
            failed.message = error.message();
            // When the install is turned down, the failure is still put into status_ so that
            // status() shows it. This path returns and does not start another pass.
            if (!core_->install(nullptr, noted, failed)) {
                Lock lock(*this);
                status_ = failed;
            }
            core_->setReferencedNames(program.get());
            finishCompile(failed, previous);
            return failed;
        }
        // Refused because the version moved or another thread installed it first. The next pass
        // either compiles the newer version or returns the stored status at the top.
        if (!accepted)
            continue;
        finishCompile(result, previous);
        return result;
    }
}

void MathChannel::finishCompile(const MathStatus& result, const MathStatus& previous)
{
    // A success queues the channel and tells listeners each time. A failure is reported just when
    // it differs from the earlier status, so recompiling the same broken script stays quiet.
    if (result.ok) {
        queueForProcessing();
        notifyChanged();
    } else if (!sameStatus(result, previous)) {
        notifyChanged();
    }
}

MathStatus MathChannel::parseScript(MathProgram& program, const korr::String& script,
                                    const MathInfoPtr& info)
{
    return parseMathScript(program, script, info);
}

bool MathChannel::scriptUsesLayers(const korr::String& script)
{
    // A throwaway program without a math context is enough to learn whether layers are used; no
    // channel state is touched.
    MathProgram program{MathInfoPtr()};
    try {
        // A script with an error still reads layers when it has a layer
        // scope; only one whose compile throws does not.
        parseMathScript(program, script, MathInfoPtr());
        return program.usesLayers();
    } catch (const korr::Exception&) {
        return false;
    }
}

bool MathChannel::bindProgram(MathProgram& program, const std::vector<LayerEntry>& layers,
                              std::int32_t alignment)
{
    // A math channel that the program reads is compiled first; a cycle of
    // references through other channels meets their recursion guards.
    program.setChannelCompiler([](LogChannel& channel) {
        // A channel of another type has nothing to compile and counts as ready. A math channel
        // that fails to compile makes this return false to bind.
        auto* math = dynamic_cast<MathChannel*>(&channel);
        return !math || math->compile().ok;
    });
    return program.bind(layers, this, alignment);
}

bool MathChannel::acceptInstall(const MathProgram* program, std::uint32_t version,
                                const MathStatus& result)
{
    Lock lock(*this);
    // Accepts one result for each version. If two threads both compile version 5, the first sets
    // compiledVersion_ to 5, and the second finds the versions equal and gets false. A result for
    // version 4 is refused as outdated.
    if (version != version_ || version_ == compiledVersion_)
        return false;
    // Set for failures as well, so that compile() returns the stored failure instead of parsing
    // the same script again.
    compiledVersion_ = version_;
    lastError_.clear();
    lastErrorDetail_.clear();
    const LogChannelInfoPtr d = description();
    if (result.ok && program && d) {
        LogChannelInfoPtr copy = d->cloneWithSensor();
        SampleCursor* timeBase = const_cast<MathProgram*>(program)->timeBase();
        // Rate and sample count are taken from the channel that drives the program's time. A
        // program without one gets a constant rate and a count of 0, for which hasSamples()
        // answers false.
        if (timeBase && timeBase->channel()) {
            copy->setRate(timeBase->channel()->rate());
            copy->setSampleCount(timeBase->channel()->sampleCount());
        } else {
            copy->setRate(LogRate(LogRate::Constant, korr::RationalS64{1, 1}));
            copy->setSampleCount(0);
        }
        // The flag is set or cleared with each good compile, so a script edited to drop its layers
        // loses it.
        if (program->usesLayers())
            copy->flags |= kUsesLayers;
        else
            copy->flags &= ~kUsesLayers;
        setDescription(copy);
        // Replaced after a good compile only; after a failure collectSources() still reports the
        // channels of the last good program.
        sources_.clear();
        program->collectSources(sources_);
    } else if (!result.ok && d && d->sampleCount() != 0) {
        // A failed compile must not go on promising the samples of the earlier program. A count
        // that is already 0 needs no new description.
        LogChannelInfoPtr copy = d->cloneWithSensor();
        copy->setSampleCount(0);
        setDescription(copy);
    }
    status_ = result;
    return true;
}

void MathChannel::recordEvaluationError(const korr::String& message, const korr::String& detail)
{
    // compiledVersion_ is left alone, so the channel does not become stale: compile() hands back
    // this failed status without parsing until the next invalidation. The text is kept in
    // lastError_, and the status message stays empty.
    Lock lock(*this);
    lastError_ = message;
    lastErrorDetail_ = detail;
    MathStatus failed;
    failed.ok = false;
    failed.position = 0;
    failed.length = 0;
    status_ = failed;
}

bool MathChannel::lastError(korr::String& message, korr::String& detail)
{
    MathStatus status;
    return lastError(message, detail, status);
}

bool MathChannel::lastError(korr::String& message, korr::String& detail, MathStatus& status)
{
    Lock lock(*this);
    message = lastError_;
    detail = lastErrorDetail_;
    status = status_;
    // True means that no error text is stored; the outputs are written in both cases.
    // acceptInstall clears the text, so a compile failure shows in status alone.
    return lastError_.empty();
}

// ---- Reading ----

std::int64_t MathChannel::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    return core_->readSamples(block, nextIndex);
}

bool MathChannel::indexAtTime(TimeValue time, std::int64_t& index)
{
    const LogChannelInfoPtr d = description();
    // A fixed rate is answered by arithmetic without asking the core. With a period of 10, time 25
    // gives index 2; if the channel has just 2 samples, index is still written as 2 but the result
    // is false.
    if (d && d->rate().kind == LogRate::Fixed) {
        const TimeValue period = d->rate().periodTime();
        if (period <= 0)
            return false;
        index = time / period;
        return index >= 0 && std::uint64_t(index) < d->sampleCount();
    }
    return core_->indexAtTime(time, index);
}

void MathChannel::timeAtIndex(TimeValue& time, std::int64_t index)
{
    const LogChannelInfoPtr d = description();
    if (d && d->rate().kind == LogRate::Fixed) {
        // Sample 3 at a period of 10 starts at 30. The index is not checked against the sample
        // count.
        time = d->rate().periodTime() * index;
        return;
    }
    time = core_->timeAtIndex(index);
}

void MathChannel::endTime(TimeValue& time)
{
    const LogChannelInfoPtr d = description();
    if (d && d->rate().kind == LogRate::Fixed) {
        // One period past the start of the last sample: 3 samples with a period of 10 end at 30,
        // though the last one starts at 20.
        time = d->rate().periodTime() * static_cast<TimeValue>(d->sampleCount());
        return;
    }
    time = core_->endTime();
}

bool MathChannel::hasSamples()
{
    Lock lock(*this);
    // The sample count of a stale channel belongs to an earlier version and says nothing about the
    // current script.
    if (isStaleLocked())
        return false;
    const LogChannelInfoPtr d = description();
    return d && d->sampleCount() != 0;
}

// Reports that the bounds are not known and leaves both outputs unwritten, so a caller must not
// read them.
bool MathChannel::knownBounds(std::int64_t*, std::int64_t*)
{
    return false;
}

void MathChannel::reset()
{
    core_->reset();
}

void MathChannel::clearProgram()
{
    core_->dropProgram();
    Lock lock(*this);
    // The alignment is kept. With the list empty, passing the former layers to setLayers counts as
    // a change again and invalidates.
    layers_.clear();
}

bool MathChannel::revalidate()
{
    // A program that uses laps is invalidated on every call, whether or not its version is
    // current. Otherwise the answer is just whether the channel is stale. No rebuild is requested
    // here.
    if (core_->usesLaps()) {
        invalidateAndNotify();
        return true;
    }
    return isDirty();
}

void MathChannel::collectSources(std::vector<korr::RCPtr<LogChannel>>& out)
{
    std::vector<LogChannelPtr> own;
    {
        Lock lock(*this);
        // Copied so that the recursion below runs without this channel's lock while other channels
        // take theirs.
        own = sources_;
    }
    out.insert(out.end(), own.begin(), own.end());
    for (const LogChannelPtr& channel : own) {
        // Skipping this channel keeps a direct self reference from recursing without end. The
        // output is appended to and not cleared, so a channel reached by two routes appears twice.
        if (channel && channel.get() != this)
            channel->collectSources(out);
    }
}

// ---- Layers and math context ----

void MathChannel::setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment)
{
    Lock lock(*this);
    // Equal layers and alignment keep the compiled program. A real change marks the channel stale
    // but requests no rebuild.
    if (alignment == layerAlignment_ && sameLayers(layers, layers_))
        return;
    layers_ = layers;
    layerAlignment_ = alignment;
    invalidateLocked();
}

void MathChannel::setAlignment(std::int32_t alignment)
{
    Lock lock(*this);
    if (alignment == layerAlignment_)
        return;
    layerAlignment_ = alignment;
    invalidateLocked();
}

void MathChannel::refreshMathContext()
{
    MathInfoPtr info;
    if (LogDataSource* owner = source()) {
        if (!isSourceGone()) {
            if (LogDataSourceHost* host = owner->host())
                info = host->getMathInfo();
        }
    }
    bool recompute = false;
    {
        Lock lock(*this);
        const bool wasEmpty = !mathInfo_;
        mathInfo_ = info;
        // The new context is stored each time, but it forces a recompile only if there was none
        // before or channelReplaced() left a request pending. The request is cleared here so that
        // it acts once.
        if (wasEmpty || mathInfoPending_) {
            mathInfoPending_ = false;
            invalidateLocked();
            recompute = true;
        }
    }
    if (recompute)
        scheduleRecompute();
}

void MathChannel::setMathContext(const MathInfoPtr& info)
{
    bool recompute = false;
    {
        Lock lock(*this);
        mathInfo_ = info;
        // Unlike refreshMathContext, a first context does not invalidate by itself; a pending
        // request does.
        if (mathInfoPending_) {
            mathInfoPending_ = false;
            invalidateLocked();
            recompute = true;
        }
    }
    if (recompute)
        scheduleRecompute();
}

// ---- Dependency notices ----

bool MathChannel::channelChanged(LogChannel* changed)
{
    // The channel's own notice is ignored; this method itself passes this channel to the source's
    // channelChanged below.
    if (!changed || changed == this)
        return false;
    bool wasStale = false;
    {
        Lock lock(*this);
        // Even a stale channel gets a new version, because a compile under way may have bound to
        // the old state of the changed channel. The raised version has its install refused.
        if (isStaleLocked()) {
            invalidateLocked();
            wasStale = true;
        }
    }
    // Names are checked as well as bound channels because they outlast a failed compile: a script
    // whose program was never installed can still recompile when a channel it names changes.
    if (core_->referencesName(changed->name())) {
        invalidateAndNotify();
        scheduleRecompute();
        return true;
    }
    if (wasStale) {
        scheduleRecompute();
        return true;
    }
    if (core_->readsChannel(changed)) {
        invalidateAndNotify();
        // The computed values change too, so the source is told of this channel as a changed one
        // in its turn.
        if (LogDataSource* owner = source(); owner && !isSourceGone())
            owner->channelChanged(this);
        scheduleRecompute();
        return true;
    }
    return false;
}

bool MathChannel::channelReplaced(const korr::String& functionName)
{
    {
        Lock lock(*this);
        // A stale or failed channel has no good program to ask about the function, so it is
        // recompiled whatever the name is.
        if (isStaleLocked() || !status_.ok) {
            mathInfoPending_ = true;
            invalidateLocked();
            // Released early so that the rebuild request is made without the lock; the later
            // destructor call has no effect.
            lock.unlock();
            scheduleRecompute();
            return true;
        }
    }
    if (!core_->callsFunction(functionName))
        return false;
    {
        Lock lock(*this);
        // The context held now may predate the replacement. The flag makes the next context handed
        // in invalidate once more, even if a compile has run in between.
        mathInfoPending_ = true;
    }
    invalidateAndNotify();
    if (LogDataSource* owner = source(); owner && !isSourceGone())
        owner->channelChanged(this);
    scheduleRecompute();
    return true;
}

// ---- A new description ----

bool MathChannel::applyDescription(const LogChannelInfoPtr& given)
{
    if (!given)
        return false;
    bool changed = false;
    bool rangeAffected = false;
    bool autoRange = false;
    {
        Lock lock(*this);
        const LogChannelInfoPtr current = description();
        if (!current)
            return false;
        // All steps work on this one clone, which is set once at the end, so readers of the
        // description do not see a half-applied change. Both happen under the lock, so
        // invalidating before the clone is set is in order.
        LogChannelInfoPtr copy = current->cloneWithSensor();
        const auto invalidate = [&] {
            invalidateLocked();
            changed = true;
        };
        // 1. The script, else the enabled flag.
        if (copy->script != given->script) {
            copy->script = given->script;
            invalidate();
        } else if ((copy->flags ^ given->flags) & Fields::kEnabled) {
            // Takes over one bit and keeps the rest. If the mask were 0100, flags 1010 and 0111
            // would differ in it, and the result would be 1110. Enabling needs no new compile, so
            // just changed is set.
            copy->flags = (copy->flags & ~Fields::kEnabled) | (given->flags & Fields::kEnabled);
            changed = true;
        }
        // 2. The name.
        if (copy->name != given->name) {
            copy->name = given->name;
            invalidate();
        }
        // 3. The units.
        if (!(copy->nativeUnit() == given->nativeUnit()) ||
            !(copy->chosenUnit() == given->chosenUnit()) ||
            !(copy->displayUnit() == given->displayUnit()) ||
            copy->displayGain() != given->displayGain() ||
            copy->displayOffset() != given->displayOffset()) {
            copy->setNativeUnit(given->nativeUnit());
            copy->setChosenUnit(given->chosenUnit());
            copy->setDisplayUnit(given->displayUnit(), given->displayGain(),
                                 given->displayOffset());
            // Units affect how values are shown, not how they are computed, so the program stays.
            // The range is followed up just for an up-to-date channel; a stale one is queued after
            // its next good compile.
            changed = true;
            rangeAffected = !isStaleLocked();
        }
        // 4. The automatic range.
        if ((copy->flags ^ given->flags) & Fields::kAutoRange) {
            copy->flags = (copy->flags & ~Fields::kAutoRange) | (given->flags & Fields::kAutoRange);
            changed = true;
            if (given->flags & Fields::kAutoRange)
                rangeAffected = true;
        }
        // Read after step 4, so that step 5 and the follow-up at the end go by the new setting.
        autoRange = (copy->flags & Fields::kAutoRange) != 0;
        // 5. The view range.
        if (copy->storedMinimum != given->storedMinimum ||
            copy->storedMaximum != given->storedMaximum) {
            copy->storedMinimum = given->storedMinimum;
            copy->storedMaximum = given->storedMaximum;
            changed = true;
            if (!autoRange)
                rangeAffected = true;
        }
        // 6. The CAN specification.
        if (copy->canSpec != given->canSpec) {
            copy->canSpec = given->canSpec;
            changed = true;
        }
        // 7. and 8. Resampling.
        if ((copy->flags ^ given->flags) & Fields::kResample) {
            copy->flags = (copy->flags & ~Fields::kResample) | (given->flags & Fields::kResample);
            // Provisional, since the next accepted compile sets the count again from the time
            // base, or to 0.
            copy->setSampleCount(given->sampleCount());
            invalidate();
        }
        if (copy->resampleMs != given->resampleMs) {
            copy->resampleMs = given->resampleMs;
            copy->setSampleCount(given->sampleCount());
            invalidate();
        }
        // 9. The cache time.
        if (copy->cacheTime != given->cacheTime) {
            copy->cacheTime = given->cacheTime;
            invalidate();
        }
        // 10. The adjustment settings, and the script made from them.
        if (given->flags & Fields::kAdjustment) {
            // Must be worked out before the assignments below, after which both sides would be
            // equal.
            const bool differs =
                copy->baseChannel != given->baseChannel || !(copy->offset == given->offset) ||
                copy->declickType != given->declickType ||
                !(copy->declickThreshold == given->declickThreshold) ||
                copy->declickMaxWidth != given->declickMaxWidth ||
                copy->filterType != given->filterType || copy->filterLowHz != given->filterLowHz ||
                copy->filterHighHz != given->filterHighHz || copy->filterTaps != given->filterTaps;
            copy->baseChannel = given->baseChannel;
            copy->offset = given->offset;
            copy->declickType = given->declickType;
            copy->declickThreshold = given->declickThreshold;
            copy->declickMaxWidth = given->declickMaxWidth;
            copy->filterType = given->filterType;
            copy->filterLowHz = given->filterLowHz;
            copy->filterHighHz = given->filterHighHz;
            copy->filterTaps = given->filterTaps;
            // The settings force a compile through the script text alone. A setting that leaves
            // the generated script the same is stored and reported, but the compiled program is
            // kept.
            const korr::String before = copy->script;
            rebuildAdjustmentScript(*copy);
            // A script made anew must be compiled anew.
            if (copy->script != before)
                invalidateLocked();
            if (differs || copy->script != before)
                changed = true;
        }
        if (changed)
            setDescription(copy);
    }
    if (changed) {
        notifyChanged();
        queueForProcessing();
    }
    // An automatic range is followed up by queueing the channel for processing; with a stored
    // range it is enough to tell listeners about the new limits.
    if (rangeAffected) {
        if (autoRange)
            queueForProcessing();
        else
            notifyLimitsChanged();
    }
    return changed;
}

} // namespace lumo
