/*
 * Lets one channel stand in for a target channel while its samples come either from the target
 * itself or from an override, a math channel computed from the target and a companion channel.
 * Reads pick the current channel under the channel lock and then run on it without the lock. Flag
 * and description changes arrive through notifyChanged, channelChanged or refreshAdjustment. All
 * three lead to refresh, which builds, swaps or drops the override and then derives the proxy's
 * own description anew from whichever channel is current.
 */
#include "analysis/logdata/LogChannelProxy.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/logdata/MathChannelFactory.h"
#include "analysis/logs/SampleBlock.h"
#include "core/foundation/base/Exception.h"

namespace lumo {

namespace {

// Null when the target's description has been released; the proxy then starts without one, and
// rederiveDescription leaves it so.
LogChannelInfoPtr proxyDescription(const LogChannelPtr& target)
{
    if (!target)
        throw korr::Exception(korr::String("LogChannelProxy: no target channel"));
    const LogChannelInfoPtr of = target->description();
    if (!of)
        return nullptr;
    LogChannelInfoPtr copy = of->cloneWithSensor();
    copy->flags |= LogChannelInfoFields::kProxy;
    return copy;
}

// The code a block was prepared for: the reader's value type, else the type
// of its result.
std::uint32_t layoutTypeCode(const FieldLayout& layout)
{
    return layout.valueType != 0 ? layout.valueType : layout.resultType;
}

std::uint32_t blockTypeCode(const SampleBlock& block)
{
    return layoutTypeCode(block.layout());
}

// The math description of an override: a computed double channel of an
// undefined rate, named by its own key text and not shown in lists.
LogChannelInfoPtr overrideDescription(const korr::String& expression)
{
    // The raw type set here is what the proxy's reads compare with a block's type code once the
    // override is current.
    LogChannelInfoPtr d = LogChannelInfo::create();
    d->flags |= LogChannelInfoFields::kMathChannel;
    d->flags &= ~LogChannelInfoFields::kShown;
    d->rawField.setRawType(static_cast<std::int32_t>(korr::TypedNumber::kDouble));
    d->setRate(LogRate(LogRate::Undefined, korr::RationalS64{1, 1}));
    d->name = channelIdText(ChannelId(d->identity()));
    d->script = expression;
    return d;
}

korr::String scriptOf(const LogChannelPtr& channel)
{
    const LogChannelInfoPtr d = channel ? channel->description() : nullptr;
    return d ? d->script : korr::String();
}

} // namespace

// The index stays at its default of -1, so sample reads go through the forwarding methods below.
// The target is moved only after the base is built, so the base's arguments still see it.
LogChannelProxy::LogChannelProxy(LogChannelPtr target)
    : LogChannel(proxyDescription(target), target->source()), target_(std::move(target))
{}

LogChannelPtr LogChannelProxy::overrideChannel() const
{
    ChannelLock lock(*this);
    return override_;
}

// The lock covers only the copying of the pointer. The counted copy keeps the channel alive for
// the caller's read even if refresh replaces the override meanwhile.
LogChannelPtr LogChannelProxy::currentChannel() const
{
    ChannelLock lock(*this);
    return override_ ? override_ : target_;
}

// ---- Reading ----

std::int64_t LogChannelProxy::readSamples(SampleBlock& block, std::int64_t& nextIndex)
{
    nextIndex = block.firstIndex;
    const LogChannelPtr current = currentChannel();
    const LogChannelInfoPtr d = current->description();
    // A swap between target and override can change the raw type. A block laid out for the former
    // type gets 0 samples, with nextIndex left at its first index, instead of values of another
    // type.
    if (!d || blockTypeCode(block) != static_cast<std::uint32_t>(d->rawField.raw_type))
        return 0;
    return current->readSamples(block, nextIndex);
}

std::int64_t LogChannelProxy::readDoubles(const FieldLayout& layout, std::int64_t first,
                                          std::size_t count, double* values, TimeValue* times)
{
    const LogChannelPtr current = currentChannel();
    const LogChannelInfoPtr d = current->description();
    // Answers 0 and not -1, since -1 would send the caller on to read blocks.
    if (!d || layoutTypeCode(layout) != static_cast<std::uint32_t>(d->rawField.raw_type))
        return 0;
    return current->readDoubles(layout, first, count, values, times);
}

bool LogChannelProxy::indexAtTime(TimeValue time, std::int64_t& index)
{
    return currentChannel()->indexAtTime(time, index);
}

void LogChannelProxy::timeAtIndex(TimeValue& time, std::int64_t index)
{
    currentChannel()->timeAtIndex(time, index);
}

bool LogChannelProxy::knownBounds(std::int64_t* low, std::int64_t* high)
{
    return currentChannel()->knownBounds(low, high);
}

void LogChannelProxy::decodeBlock(SampleBlock& block)
{
    currentChannel()->decodeBlock(block);
}

// Asked of the target even while an override is current, as are endTime and isMathChannel.
bool LogChannelProxy::hasSamples()
{
    return target_->hasSamples();
}

void LogChannelProxy::endTime(TimeValue& time)
{
    target_->endTime(time);
}

bool LogChannelProxy::isMathChannel()
{
    return target_->isMathChannel();
}

// ---- Changes ----

bool LogChannelProxy::channelChanged(LogChannel* other)
{
    // The proxy's own change must not start another refresh here.
    if (other == this)
        return false;
    if (other && other == currentChannel().get()) {
        // Needed even when refresh keeps the override: the current channel's raw description may
        // have changed, and the statistics taken from its former samples no longer hold.
        refresh(true);
        {
            ChannelLock lock(*this);
            rederiveDescription();
        }
        queueForProcessing();
    }
    return true;
}

// Refreshes without announcing, so listeners hear one notification, sent once the override fits
// the new description.
void LogChannelProxy::notifyChanged()
{
    refresh(false);
    LogChannel::notifyChanged();
}

bool LogChannelProxy::loadStatisticsCache()
{
    // The target's cached figures describe the target's samples, so they are not taken while an
    // override is current.
    if (currentChannel() != target_ || !target_->loadStatisticsCache())
        return false;
    const Statistics figures = target_->statistics();
    setStatistics(figures.range, figures.decimals, false, figures.mean, figures.standardDeviation);
    return true;
}

// The caller holds the channel lock, as override_ is read directly. Installing the copy raises
// descriptionVersion, which makes any refresh that began earlier fail its key check.
void LogChannelProxy::rederiveDescription()
{
    const LogChannelInfoPtr own = description();
    const LogChannelPtr current = override_ ? override_ : target_;
    const LogChannelInfoPtr from = current->description();
    if (!own || !from)
        return;
    LogChannelInfoPtr copy = own->cloneWithSensor();
    copy->copyRawFrom(*from);
    copy->autoRangeA = {0.0, 0.0};
    copy->autoRangeB = {0.0, 0.0};
    copy->statisticsMean = 0.0;
    copy->statisticsDeviation = 0.0;
    copy->statisticsDecimals = -1;
    if (override_) {
        copy->setSource(nullptr);
    } else {
        const LogChannelInfoPtr targetDescription = target_->description();
        copy->setSource(targetDescription ? targetDescription->source() : nullptr);
    }
    setDescription(std::move(copy));
}

// ---- The adjustment ----

korr::String LogChannelProxy::adjustmentExpression() const
{
    // Empty means no override is wanted. An expression needs both list flags on the proxy, the
    // first one on the target, a proxyIndex of at least 0, a live source and a companion channel.
    // For a target named GR the companion is looked up as "~Z:GR".
    constexpr std::uint32_t kBoth =
        LogChannelInfoFields::kListFlagFirst | LogChannelInfoFields::kListFlagSecond;
    const LogChannelInfoPtr own = description();
    const LogChannelInfoPtr of = target_->description();
    LogDataSource* const owner = target_->source();
    if (!own || !of || !owner || target_->isSourceGone() || (own->flags & kBoth) != kBoth ||
        !(of->flags & LogChannelInfoFields::kListFlagFirst) || of->proxyIndex < 0)
        return {};
    const LogChannelPtr companion = owner->channelByName(korr::String("~Z:") + of->name);
    if (!companion)
        return {};
    // The target by its key text: under the shared name the source finds
    // the proxy. The companion by a name that quotes safely.
    const korr::String companionName = LogDataSource::expressionName(*companion);
    // Where the companion has no valid value, 0 is subtracted: a target value of 50 with a
    // companion value of 3 gives 47, and without one stays 50.
    return korr::String("'") + target_->keyText() + "' - if (is_valid('" + companionName + "'),'" +
           companionName + "',0)";
}

bool LogChannelProxy::refreshAdjustment()
{
    return refresh(true);
}

// Builds the override without holding the channel lock, then installs it only if neither
// description changed meanwhile. If two refreshes start at proxy version 4, the first to install
// raises it to 5, and the second discards the channel it made. True only when the override was
// replaced or dropped.
bool LogChannelProxy::refresh(bool announce)
{
    // The key: both description versions as the refresh starts.
    const int ownVersion = descriptionVersion();
    const int targetVersion = target_->descriptionVersion();
    const auto keyMatches = [&] {
        return descriptionVersion() == ownVersion && target_->descriptionVersion() == targetVersion;
    };
    const korr::String expression = adjustmentExpression();
    LogDataSource* const owner = target_->source();
    MathChannelFactory* const factory = owner ? owner->mathChannelFactory() : nullptr;

    LogChannelPtr made;
    if (!expression.empty()) {
        const LogChannelPtr current = overrideChannel();
        // An override that already computes this expression is kept, which spares a new channel
        // and its compilation.
        if (current && scriptOf(current) == expression)
            return false;
        if (!keyMatches() || !factory || !owner || target_->isSourceGone())
            return false;
        made = factory->makeMathChannel(overrideDescription(expression), *owner);
        if (!made)
            return false;
        // From here the source knows the channel, so below it either becomes the override or is
        // removed as the loser.
        owner->addChannel(made);
        factory->compile(*made);
    }

    LogChannelPtr loser;
    bool changed = false;
    {
        ChannelLock lock(*this);
        // With an empty expression made is null: an existing override is dropped, and without one
        // nothing changes.
        if (keyMatches() && made != override_) {
            loser = std::move(override_);
            override_ = made;
            rederiveDescription();
            changed = true;
        } else {
            loser = made;
        }
    }
    // The source pointer may not be used once the target lost its source, so the discarded channel
    // is then only marked.
    if (loser && owner && !target_->isSourceGone())
        owner->removeChannel(loser);
    else if (loser)
        loser->markSourceGone();
    if (changed) {
        // Calls the base version, since the proxy's own notifyChanged would enter refresh again.
        if (announce)
            LogChannel::notifyChanged();
        queueForProcessing();
    }
    return changed;
}

} // namespace lumo
