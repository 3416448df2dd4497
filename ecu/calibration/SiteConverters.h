#pragma once
// Pair conversion and pair comparison, site by site.
//
// `convertPair` carries the values of a source object (the second of the
// context, in the source calibration) into a destination object (the first,
// in the destination calibration): it reports a changed shape, then copies
// raw values, or picks a flavour: comms codes by channel name, enumerations
// by entry name, numbers through their physical values (resampled along the
// axes, or site by site for "convert_static" and "tooth control"). Every
// compromise is a message on the processor's `message` signal; nothing
// throws on bad data, and a source site that does not exist gives its
// message and a defined value.
//
// `comparePair` makes the same choice for equality (the context's first
// object against its second) and answers whether the pair is equal: the
// same shape and every site equal by the chosen flavour.
//
// Site converters live on the stack for one pair. Main thread only.
#include "ecu/calibration/CalibrationProcessor.h"
#include "ecu/objects/MetaObject.h"

#include <cstdint>
#include <vector>

namespace vellora {

// The record a run hands to every pass and pair operation.
using CompareContext = CalibrationProcessor::Context;

struct ConversionRequest
{
    // Copy raw values, whatever the objects are.
    bool rawOnly = false;
    // Applied to every converted physical value when not empty.
    korr::String expression;
    CompareContext* context = nullptr;
};

// Converts the context's current pair. Always true.
bool convertPair(const ConversionRequest& request);
// Whether the context's current pair counts as equal.
bool comparePair(CompareContext& context);
// Whether the pair's elements at one site (inside both objects) count as
// equal, by the flavour comparePair chooses for the pair; no notes are sent.
bool compareSite(CompareContext& context, const SiteIndex& site);

// "Table \"name\"" and "[1, 2]" as the messages describe objects and sites.
korr::String describeObject(MetaObject& object);
korr::String describeSite(const std::vector<std::uint32_t>& site);

class BasicSiteConverter
{
public:
    // Which source axis feeds each destination axis (-1: none).
    struct AxisMap
    {
        int sourceAxes = 0;
        std::vector<int> feeds;
    };

    explicit BasicSiteConverter(CompareContext& context);
    virtual ~BasicSiteConverter() = default;
    BasicSiteConverter(const BasicSiteConverter&) = delete;
    BasicSiteConverter& operator=(const BasicSiteConverter&) = delete;

    // Converts every destination site.
    void convert();

protected:
    virtual void convertSite(const std::vector<std::uint32_t>& destination,
                             const std::vector<std::uint32_t>& source) = 0;
    virtual void visitSites(const AxisMap& map) = 0;

    // The source index of a destination-space index.
    std::vector<std::uint32_t> sourceIndex(const std::vector<std::uint32_t>& destinationSpace,
                                           const AxisMap& map) const;
    // Whether every position lies inside its source axis.
    bool sourceSiteExists(const std::vector<std::uint32_t>& source) const;
    int sourceAxisSites(int axis) const;
    int destinationAxisSites(int axis) const;
    void send(const korr::String& text) const;

    CompareContext& context_;
    MetaObject& destinationObject_;
    MetaObject& sourceObject_;
    ICalibration& destinationCalibration_;
    ICalibration& sourceCalibration_;
    int axes_ = 0;
    std::vector<std::uint32_t> destination_;
    std::vector<std::uint32_t> reading_;
};

// Resamples by relative position along each axis, multilinear.
class InterpolatedSiteConverter : public BasicSiteConverter
{
public:
    InterpolatedSiteConverter(CompareContext& context, korr::String expression)
        : BasicSiteConverter(context), expression_(std::move(expression))
    {}

protected:
    void convertSite(const std::vector<std::uint32_t>& destination,
                     const std::vector<std::uint32_t>& source) override;
    void visitSites(const AxisMap& map) override;

private:
    void visitAxis(int axis, const AxisMap& map);
    // The physical value at the reading index with axes from `axis` on
    // interpolated; false when a source site does not exist.
    bool interpolate(int axis, const AxisMap& map, double& value);

    std::vector<double> positions_;
    std::vector<std::uint32_t> lower_;
    std::vector<std::uint32_t> upper_;
    std::vector<double> fractions_;
    std::vector<int> sourceSizes_;
    const AxisMap* map_ = nullptr;
    korr::String expression_;
};

// Pairs sites by equal index on corresponding axes.
class NonInterpolatedSiteConverter : public BasicSiteConverter
{
public:
    using BasicSiteConverter::BasicSiteConverter;

protected:
    void visitSites(const AxisMap& map) override;

private:
    void visitAxis(int axis, const AxisMap& map);
};

class RawSiteConverter : public NonInterpolatedSiteConverter
{
public:
    using NonInterpolatedSiteConverter::NonInterpolatedSiteConverter;

protected:
    void convertSite(const std::vector<std::uint32_t>& destination,
                     const std::vector<std::uint32_t>& source) override;
};

class StaticRealSiteConverter : public NonInterpolatedSiteConverter
{
public:
    StaticRealSiteConverter(CompareContext& context, korr::String expression)
        : NonInterpolatedSiteConverter(context), expression_(std::move(expression))
    {}

protected:
    void convertSite(const std::vector<std::uint32_t>& destination,
                     const std::vector<std::uint32_t>& source) override;

private:
    korr::String expression_;
};

class EnumerationSiteConverter : public NonInterpolatedSiteConverter
{
public:
    using NonInterpolatedSiteConverter::NonInterpolatedSiteConverter;

protected:
    void convertSite(const std::vector<std::uint32_t>& destination,
                     const std::vector<std::uint32_t>& source) override;
};

class CommCodeSiteConverter : public NonInterpolatedSiteConverter
{
public:
    using NonInterpolatedSiteConverter::NonInterpolatedSiteConverter;

protected:
    void convertSite(const std::vector<std::uint32_t>& destination,
                     const std::vector<std::uint32_t>& source) override;
};

} // namespace vellora
