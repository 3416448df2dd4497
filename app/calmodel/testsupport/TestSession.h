#pragma once
// A session for the tests, fuzz targets and benchmarks of the calibration
// object models: the ECU, definition and model manager a test gives it (the
// definition, when none is given, is the ECU's), no unit preferences; it
// counts the layout-changed marks and answers the range-mode preference a
// test sets.
#include "app/calmodel/ISession.h"
#include "app/settings/UserSettings.h"

namespace korr::calmodel_test {

class TestSession : public ISession
{
public:
    TestSession() = default;
    explicit TestSession(vellora::Ecu* ecu) : holder(ecu) {}

    vellora::Ecu* ecu() const override { return holder; }
    vellora::Vdf* vdf() const override;
    ModelManager* modelManager() const override { return manager; }
    units::UnitPreferences* units() const override { return nullptr; }
    void markLayoutChanged() override { ++layoutMarks; }
    RangeMode rangeModePreference() const override { return rangeMode; }
    IFxScriptEngine* fxScriptEngine() const override { return scripts; }

    vellora::Ecu* holder = nullptr;
    vellora::Vdf* definition = nullptr;
    ModelManager* manager = nullptr;
    IFxScriptEngine* scripts = nullptr;
    int layoutMarks = 0;
    RangeMode rangeMode = RangeMode::defaultMode;
};

} // namespace korr::calmodel_test
