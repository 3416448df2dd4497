// "Change Connection..." belongs to the progress dialog of the connect that
// made it: a later connect without a dialog of its own must not hook the
// older dialog a second time.
#include "app/mediator/testsupport/MediatorFakes.h"

#include <gtest/gtest.h>

using namespace mediatortest;

namespace {

// Dialogs that make no progress dialog once told so.
class SometimesNoDialog : public FakeDialogs
{
public:
    IEcuProgressView* createProgressDialog(const korr::String& message,
                                           vellora::EcuTransaction* transaction,
                                           const vellora::TransactionSignals& signals) override
    {
        if (makeNone)
            return nullptr;
        return FakeDialogs::createProgressDialog(message, transaction, signals);
    }
    bool makeNone = false;
};

TEST(EcuMediatorChangeConnection, TheButtonOfEachDialogIsHookedOnce)
{
    for (const bool secondMakesDialog : {false, true}) {
        SCOPED_TRACE(secondMakesDialog ? "second run with a dialog" : "second run without one");
        FakeHost host;
        SometimesNoDialog dialogs;
        FakeClock clock;
        EcuMediator mediator(host.appServices(), host, host, dialogs, clock.clock());

        mediator.doConnect();
        ASSERT_EQ(dialogs.views.size(), 1u);
        // The first run's dialog stays open through the second run.
        dialogs.view(0)->done = false;
        dialogs.makeNone = !secondMakesDialog;
        mediator.doConnect();
        ASSERT_TRUE(dialogs.views[0]);
        ASSERT_EQ(dialogs.views.size(), secondMakesDialog ? 2u : 1u);

        // One click on the first dialog opens the port selection once; a
        // second hook would raise it at once as well.
        dialogs.view(0)->changeConnection.emit();
        ASSERT_TRUE(dialogs.portSelection);
        EXPECT_EQ(dialogs.portSelection->raises, 0);
        if (secondMakesDialog) {
            dialogs.view(1)->changeConnection.emit();
            EXPECT_EQ(dialogs.portSelection->raises, 1) << "the second run's dialog is hooked too";
        }
    }
}

} // namespace
