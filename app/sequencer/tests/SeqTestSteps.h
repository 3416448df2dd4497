#pragma once
// Steps for the tests: each run counts itself and ends as its behaviour says,
// at once (pass, fail, throw) or when the test ends it (hold); its
// cancellation ends it Canceled, as a Wait step's does.
#include "app/sequencer/SeqController.h"
#include "app/sequencer/SeqItem.h"
#include "app/sequencer/SeqItemGoto.h"
#include "app/sequencer/SeqItemGroup.h"
#include "app/sequencer/SequencerEnv.h"
#include "app/sequencer/SequencerModel.h"

#include <stdexcept>
#include <string>
#include <vector>

namespace seqtest {

enum class Behaviour
{
    Pass,
    Fail,
    Hold,
    Throw,
};

class TestStep : public txcore::SeqItem
{
public:
    explicit TestStep(txcore::SequencerModel* model, Behaviour behaviour = Behaviour::Pass)
        : SeqItem(model), behaviour(behaviour)
    {
        setDefaultDescription("step");
    }

    Behaviour behaviour;
    int runs = 0;
    int finished = 0;
    std::vector<std::string>* log = nullptr;

    void run() override
    {
        ++runs;
        if (log)
            log->push_back(name().toUtf8());
        switch (behaviour) {
        case Behaviour::Pass:
            pass();
            break;
        case Behaviour::Fail:
            fail("broken");
            break;
        case Behaviour::Throw:
            throw std::runtime_error("boom");
        case Behaviour::Hold:
            break;
        }
    }
    void cancel() override { fail("Canceled."); }
    void onFinished() override { ++finished; }
};

// An environment, a model and a controller wired as the view wires them,
// with the steps' trace lines and the controller's state changes kept.
struct Sequence
{
    Sequence()
    {
        controller.setModel(&model);
        model.traced.connect(
            [this](const korr::String& text, bool) { trace.push_back(text.toUtf8()); });
        controller.stateChanged.connect([this](txcore::SeqItemState s) { states.push_back(s); });
    }

    template <class T = TestStep, class... A>
    T* add(const korr::ModelIndex& parent, const char* name, A... args)
    {
        auto* step = new T(&model, args...);
        step->setName(name);
        model.appendItem(parent, step);
        if constexpr (std::is_same_v<T, TestStep>)
            step->log = &runLog;
        return step;
    }
    template <class T = TestStep, class... A>
    T* add(const char* name, A... args)
    {
        return add<T>(korr::ModelIndex::root(), name, args...);
    }
    korr::ModelIndex at(const txcore::SeqItem* step) const { return model.indexOfItem(step); }

    txcore::SequencerEnv env;
    txcore::SequencerModel model{&env};
    txcore::SeqController controller;
    std::vector<std::string> trace;
    std::vector<std::string> runLog;
    std::vector<txcore::SeqItemState> states;
};

} // namespace seqtest
