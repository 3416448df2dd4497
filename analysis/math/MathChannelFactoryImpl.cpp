/*
 * Makes math channels over a data source and passes on the operations that sources run on channels
 * they hold. An operation that gets a plain LogChannel first asks mathChannelOf whether it is a
 * MathChannel. For another kind the request is dropped without an error, and applyDescription
 * answers false. The work and the state stay in the channel.
 */
#include "analysis/math/MathChannelFactoryImpl.h"

#include "analysis/logdata/LogDataSource.h"
#include "analysis/math/AdjustmentScript.h"
#include "analysis/math/DerivedMathChannel.h"
#include "analysis/math/MathChannel.h"
#include "analysis/math/MathProgram.h"

namespace lumo {

namespace {

// Null when the channel is of another kind, so each caller tests the result before using it.
MathChannel* mathChannelOf(LogChannel& channel)
{
    return dynamic_cast<MathChannel*>(&channel);
}

} // namespace

LogChannelPtr MathChannelFactoryImpl::makeMathChannel(const LogChannelInfoPtr& description,
                                                      LogDataSource& source)
{
    if (!description)
        return nullptr;
    return LogChannelPtr(new MathChannel(description, &source));
}

bool MathChannelFactoryImpl::isDerivedDescription(const LogChannelInfo& description) const
{
    return isDerivedMathDescription(description);
}

LogChannelPtr MathChannelFactoryImpl::makeDerivedChannel(const LogChannelInfoPtr& description,
                                                         LogDataSource& source)
{
    if (!description)
        return nullptr;
    return LogChannelPtr(new DerivedMathChannel(&source, description));
}

void MathChannelFactoryImpl::buildAdjustmentScript(LogChannelInfo& description)
{
    // The lumo:: prefix is needed: inside the class the plain name finds this member first, and
    // the call would recurse without end.
    lumo::buildAdjustmentScript(description);
}

bool MathChannelFactoryImpl::usesLayers(const LogChannelInfo& description, const Library*)
{
    return MathChannel::scriptUsesLayers(description.script);
}

bool MathChannelFactoryImpl::applyDescription(LogChannel& channel,
                                              const LogChannelInfoPtr& description)
{
    MathChannel* math = mathChannelOf(channel);
    return math && math->applyDescription(description);
}

void MathChannelFactoryImpl::compile(LogChannel& channel)
{
    MathChannel* math = mathChannelOf(channel);
    if (!math)
        return;
    // The context is fetched before compiling and only when missing, so a channel that has one
    // keeps it. This call stands outside the try block: an exception from it reaches the caller,
    // while a korr::Exception from compile() does not.
    if (!math->hasMathContext())
        math->refreshMathContext();
    try {
        math->compile();
    } catch (const korr::Exception&) {
        // Stays stale: the next compile meets the same state and reports it.
    }
}

void MathChannelFactoryImpl::setAlignment(LogChannel& channel, std::int32_t alignment)
{
    if (MathChannel* math = mathChannelOf(channel))
        math->setAlignment(alignment);
}

void MathChannelFactoryImpl::clearProgram(LogChannel& channel)
{
    if (MathChannel* math = mathChannelOf(channel))
        math->clearProgram();
}

} // namespace lumo
