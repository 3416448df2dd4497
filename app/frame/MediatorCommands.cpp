/*
 * Fills the command registry with entries that forward to the ECU mediator. Each handler keeps a
 * copy of the host's mediator getter and calls it when the command runs, so the mediator may
 * appear, change or go after registration. Enabled rules instead read the state snapshot through
 * the plain pointer taken from the host, so the snapshot must outlive the registered rules.
 * Results that the mediator's operations return are dropped here.
 */
#include "app/frame/MediatorCommands.h"

#include "app/frame/CommandStateSnapshot.h"
#include "app/mediator/EcuMediator.h"
#include "gui/widgets/Action.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace txcore {

namespace {

// The commands whose windows come with later work. They show disabled rather
// than do nothing; an id leaves this list when its window lands.
constexpr std::array<CommandId, 0> kAwaitingTheirWindows{};

} // namespace

void registerMediatorCommands(CommandRegistry& commands, const MediatorCommandHost& host)
{
    const auto mediator = host.mediator;
    const auto add = [&](CommandId id, auto run, CommandRegistry::EnabledWhen enabledWhen = {}) {
        // While the list is empty the search finds nothing, so every id passed to `add` is
        // registered.
        if (std::find(std::begin(kAwaitingTheirWindows), std::end(kAwaitingTheirWindows), id) !=
            std::end(kAwaitingTheirWindows))
            return;
        commands.add(
            id,
            [mediator, run](bool, korr::gui::wx::ActionEventArgs&) {
                if (EcuMediator* m = mediator ? mediator() : nullptr)
                    run(*m);
            },
            std::move(enabledWhen));
    };
    const CommandStateSnapshot* state = host.state;
    // Rules are captureless lambdas passed as function pointers. Without a snapshot the result is
    // an empty EnabledWhen, the same as for a command added with no rule.
    const auto when =
        [state](bool (*rule)(const CommandStateSnapshot&)) -> CommandRegistry::EnabledWhen {
        if (!state)
            return {};
        return [state, rule] { return rule(*state); };
    };
    // The calibration files.
    add(cmd::newCalibration, [](EcuMediator& m) { m.newCalibration(); });
    add(cmd::openCalibration, [](EcuMediator& m) { m.openCalibration(); });
    add(cmd::openMatchingCalibration, [](EcuMediator& m) { (void)m.openMatchingCal(0); });
    // Save passes the mediator's current file name and Save As an empty one; both go through
    // saveCalibration.
    add(cmd::saveCalibration, [](EcuMediator& m) { (void)m.saveCalibration(m.fileName()); });
    add(cmd::saveCalibrationAs, [](EcuMediator& m) { (void)m.saveCalibration(korr::String()); });
    add(cmd::saveCalibrationNewVersion, [](EcuMediator& m) { (void)m.saveNewVersion(); });
    // The extended limits follow the command's check mark.
    commands.add(cmd::extendedLimitsMode,
                 [mediator](bool checked, korr::gui::wx::ActionEventArgs&) {
                     // Registered without `add`, whose handler drops the checked flag needed here.
                     if (EcuMediator* m = mediator ? mediator() : nullptr)
                         m->setExtendedLimits(checked);
                 });
    // The transfers.
    add(cmd::sendCalibration, [](EcuMediator& m) { (void)m.writeCalibration(); });
    add(cmd::sendCurrentCalibration, [](EcuMediator& m) { (void)m.uploadCurrentCalibration(); });
    add(cmd::receiveCalibration, [](EcuMediator& m) { (void)m.readCalibration(); });
    add(cmd::clearCalibration,
        [](EcuMediator& m) { (void)m.clearCalibration(ClearMode::Command); });
    add(
        cmd::verifyCalibration, [](EcuMediator& m) { (void)m.verifyCalibration(); },
        when([](const CommandStateSnapshot& s) { return s.commsOpen(); }));
    // Needs more than Verify does: comms ready rather than just open, and a calibration.
    add(
        cmd::ecuStoreChanges, [](EcuMediator& m) { (void)m.commitCalibration(); },
        when([](const CommandStateSnapshot& s) { return s.commsReady() && s.hasCalibration(); }));
    add(cmd::programFirmware, [](EcuMediator& m) { m.programFirmware(); });
    // The passwords.
    const auto passwords = [](const CommandStateSnapshot& s) {
        return s.commsReady() && s.securable();
    };
    add(
        cmd::setPassword, [](EcuMediator& m) { m.setEcuPassword(); }, when(passwords));
    add(
        cmd::clearPassword, [](EcuMediator& m) { m.clearEcuPassword(); }, when(passwords));
    // Has no enabled rule, unlike the two password commands above.
    add(cmd::resetDefaultPassword, [](EcuMediator& m) { m.clearDefaultPassword(); });
}

} // namespace txcore
