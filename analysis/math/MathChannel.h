#pragma once
// A log channel whose samples are computed by a math program compiled from
// the script of its description over other channels of its data source.
//
// The channel compiles lazily: compile() does the work only while the maths
// is stale (the version differs from the compiled one), and any change it
// depends on (script, name, resample settings, layers, math information, a
// changed channel it reads, laps for a program that reads them) invalidates
// it. A compile that fails still counts as compiled for its version, so the
// same version is not compiled again; its status keeps the error. An
// install is accepted only for the version it was compiled for: a compile
// that raced with an invalidation is repeated.
//
// Every field below is guarded by the channel lock (LogChannel::ChannelLock);
// the evaluation (MathChannelCore) has its own lock, always taken before the
// channel lock, never after it. The compiler runs outside the channel lock,
// so that compiling may compile and read other channels.
//
// An adjustment channel is a math channel whose script is made from the
// adjustment settings of its description.
#include "analysis/logdata/LayerEntry.h"
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/LogChannelInfo.h"
#include "analysis/logs/MathInfo.h"
#include "analysis/math/MathChannelCore.h"
#include "analysis/math/MathStatus.h"
#include "core/foundation/base/String.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace lumo {

class LogDataSource;
class MathProgram;

class MathChannel : public LogChannel
{
public:
    // Flag bits of the description that concern math channels.
    static constexpr std::uint32_t kUsesLayers = 1u << 6;
    static constexpr std::uint32_t kMathsAllowed = LogChannelInfo::kMathsAllowed;
    static constexpr std::uint32_t kInOrder = 1u << 19;

    // A copy of the description, marked as a math channel description
    // (initMathDescription without the name); an adjustment description gets
    // its script from its adjustment settings.
    MathChannel(const LogChannelInfoPtr& description, LogDataSource* source);

    // ---- Operations of every log channel ----

    std::int64_t readSamples(SampleBlock& block, std::int64_t& nextIndex) override;
    bool indexAtTime(TimeValue time, std::int64_t& index) override;
    void timeAtIndex(TimeValue& time, std::int64_t index) override;
    bool hasSamples() override;
    void endTime(TimeValue& time) override;
    bool knownBounds(std::int64_t* low, std::int64_t* high) override;
    bool isMathChannel() override { return true; }
    bool isDirty() override;
    // The data source's host rebuilds its channels.
    void scheduleRecompute() override;
    bool channelChanged(LogChannel* changed) override;
    bool channelReplaced(const korr::String& name) override;
    bool revalidate() override;
    void reset() override;
    void clearProgram() override;
    void refreshMathContext() override;
    void setMathContext(const MathInfoPtr& info) override;
    void setLayers(const std::vector<LayerEntry>& layers, std::int32_t alignment) override;
    int compiledVersion() override;
    void collectSources(std::vector<korr::RCPtr<LogChannel>>& out) override;
    // The last evaluation error and its detail; true when there is none.
    bool lastError(korr::String& message, korr::String& detail) override;
    // The same, with the status of the last compile.
    bool lastError(korr::String& message, korr::String& detail, MathStatus& status);

    // ---- Math ----

    // Compiles while the maths is stale and answers the status of the
    // program installed when it returns. Throws lumo::MathVMException
    // "Recursive channel reference [%0]" when the calling thread is already
    // compiling this version, korr::Exception "Maths is not allowed on this
    // file" and lumo::MathVMException "Waiting for math context...".
    MathStatus compile();
    MathStatus status() const;
    std::uint32_t version() const;

    korr::String script() const;
    // A new script invalidates.
    void setScript(const korr::String& text);
    // Takes over what differs in the new description; true when anything
    // changed. A new script keeps the channel's `enabled` flag.
    bool applyDescription(const LogChannelInfoPtr& description);
    // The layer alignment alone (1 by distance, anything else by time).
    void setAlignment(std::int32_t alignment);
    // Whether a script reads layers (has a layer scope); false when its
    // compile throws.
    static bool scriptUsesLayers(const korr::String& script);
    // Marks a description as that of a math channel and names it.
    static void initMathDescription(LogChannelInfo& description, const korr::String& name);

    // Under the channel lock (taken here when the caller does not hold it):
    // out of the processing queue, running evaluations stopped, the version
    // moved on, the background results dropped.
    void invalidate();
    // invalidate, then notifyPeakDataChanged after unlocking.
    void invalidateAndNotify();

    bool hasMathContext() const;

    MathChannelCore& core() { return *core_; }

    // Whether the calling thread holds this channel's lock (the evaluation
    // lock's order check).
    bool lockHeldByCurrentThread() const;

protected:
    ~MathChannel() override;

    // The two steps of the compiler, run outside the channel lock: the
    // script parsed into the new program, and the program bound to the
    // layers (false when a channel it reads did not compile or it reads a
    // channel without layers). Channels that build their programs otherwise
    // override them.
    virtual MathStatus parseScript(MathProgram& program, const korr::String& script,
                                   const MathInfoPtr& info);
    virtual bool bindProgram(MathProgram& program, const std::vector<LayerEntry>& layers,
                             std::int32_t alignment);

private:
    friend class MathChannelCore;

    // The channel lock, which may be given back before the end of a scope.
    class Lock
    {
    public:
        explicit Lock(const MathChannel& channel);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        void unlock();

    private:
        const MathChannel* channel_;
        std::optional<LogChannel::ChannelLock> lock_;
    };

    // Called by the core under its write lock while installing.
    bool acceptInstall(const MathProgram* program, std::uint32_t version, const MathStatus& result);
    // An evaluation stopped by an exception.
    void recordEvaluationError(const korr::String& message, const korr::String& detail);

    void invalidateLocked();
    bool isStaleLocked() const { return version_ != compiledVersion_; }
    void finishCompile(const MathStatus& result, const MathStatus& previous);
    void rebuildAdjustmentScript(LogChannelInfo& description);

    std::unique_ptr<MathChannelCore> core_;
    MathStatus status_;
    korr::String lastError_;
    korr::String lastErrorDetail_;
    std::uint32_t version_ = 1;
    std::uint32_t compiledVersion_ = 0;
    std::vector<LogChannelPtr> sources_;
    std::vector<LayerEntry> layers_;
    std::int32_t layerAlignment_ = 0;
    std::map<std::uint32_t, std::uint32_t> compiling_;
    MathInfoPtr mathInfo_;
    bool mathInfoPending_ = true;
};

using MathChannelPtr = korr::RCPtr<MathChannel>;

} // namespace lumo
