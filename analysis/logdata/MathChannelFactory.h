#pragma once
// What the data sources need of the math channels, which sit above this
// library: making math and derived math channels on descriptions, whether a
// description's script reads layers, rebuilding an adjustment script, and
// the operations the sources run on the math channels they hold.
//
// The math library implements it; the data sources reach their factory
// through the analysis services record they are handed (AnalysisServices.h),
// which also says what a source does without one.
//
// The factory is called without any data source lock held, except for the
// make... operations, which a source runs under its write lock (inside its
// open, or while it builds a new math set); they must not call back into the
// source.
#include "analysis/logdata/LogChannel.h"
#include "analysis/logs/LogChannelInfo.h"

namespace lumo {

class LogDataSource;

class MathChannelFactory
{
public:
    // The function library that math texts are compiled with; the math
    // library's own library type derives from it.
    class Library
    {
    public:
        virtual ~Library() = default;
    };

    virtual ~MathChannelFactory() = default;

    // A math channel of `source` on the description (the log's own math
    // channels, the channels of the math sets, the made distance channel).
    virtual LogChannelPtr makeMathChannel(const LogChannelInfoPtr& description,
                                          LogDataSource& source) = 0;
    // Whether the description carries a derived math definition, and a
    // derived math channel on it.
    virtual bool isDerivedDescription(const LogChannelInfo& description) const = 0;
    virtual LogChannelPtr makeDerivedChannel(const LogChannelInfoPtr& description,
                                             LogDataSource& source) = 0;

    // Rebuilds the script of an adjustment description from its adjustment
    // settings.
    virtual void buildAdjustmentScript(LogChannelInfo& description) = 0;
    // Whether the description's script, compiled with `library`, reads
    // layers; false when it does not compile.
    virtual bool usesLayers(const LogChannelInfo& description, const Library* library) = 0;

    // Operations on a channel that this factory made; any other channel is
    // left alone (false, nothing done).
    // Takes a new description over; true when anything changed.
    virtual bool applyDescription(LogChannel& channel, const LogChannelInfoPtr& description) = 0;
    virtual void compile(LogChannel& channel) = 0;
    // The layers the channel computes over: their alignment is 1 by
    // distance, anything else by time.
    virtual void setAlignment(LogChannel& channel, std::int32_t alignment) = 0;
    // Forgets the compiled program (when the source closes).
    virtual void clearProgram(LogChannel& channel) = 0;
};

} // namespace lumo
