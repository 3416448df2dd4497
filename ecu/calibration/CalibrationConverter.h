#pragma once
// vellora::CalibrationConverter: fills a new calibration of one definition
// with the values of an old calibration of another (or the same) one. The
// objects are paired kind by kind (options, tables, maps, data stream) with
// an item matcher and each pair is converted site by site (convertPair);
// the processor's lists then say what received values (comparedFirst),
// what found no partner (onlyInFirst, the unassigned objects), what was
// ignored, and which old objects supplied values or nothing (comparedSecond,
// onlyInSecond). Every compromise is a message on `message`.
//
// The lists are kept between runs until clearLists, so a second pass (by
// data reference, say) converts only what the first left unassigned.
// Between two calibrations of one ECU build every pair is copied raw.
// Main thread only.
#include "ecu/calibration/CalibrationProcessor.h"

namespace vellora {

class CalibrationConverter : public CalibrationProcessor
{
public:
    ~CalibrationConverter() override = default;

    // Notes, named values and, where the new definition has security and
    // the old one not, the security bytes; then a pass by name.
    void convert(ICalibration& newCalibration, ICalibration& oldCalibration);
    // One run of the four kind passes with the matcher (wrapped to pair
    // only binary-compatible objects when rawOnly), then the new
    // calibration refreshes its region values.
    void convertPass(ICalibration& newCalibration, ICalibration& oldCalibration,
                     VdfItemMatcher& matcher);

    // Copy raw values only, and pair only objects whose bytes fit.
    bool rawOnly = false;
};

} // namespace vellora
