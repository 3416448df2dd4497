#include "app/live_data/ticks/ParameterHandler.h"

#include "core/foundation/base/Logger.h"
#include "core/models/properties/ChoicePolicies.h"
#include "core/models/properties/Property.h"
#include "core/models/properties/PropertyModel.h"
#include "ecu/definition/Vdf.h"
#include "ecu/objects/ICalibration.h"
#include "ecu/objects/Parameter.h"
#include "ecu/transactions/Ecu.h"
#include "ecu/values/EcuRaw.h"
#include "gui/widgets/AnimTimer.h"

namespace txcore {

ParameterHandler::ParameterHandler(ValueChanged valueChanged, korr::gui::wx::AnimTimer* timer)
    : valueChanged_(std::move(valueChanged)),
      timer_(timer ? timer : korr::gui::wx::AnimTimer::shared())
{
    timer_->addRef();
    setShown(true);
}

ParameterHandler::~ParameterHandler()
{
    tickConnection_.disconnect();
    calibrationConnection_.disconnect();
    modelConnection_.disconnect();
    unitsConnection_.disconnect();
    link_.stopListening();
    if (timer_)
        timer_->release();
}

vellora::DataListenerCallback ParameterHandler::liveCallback()
{
    return vellora::DataListenerCallback::of<ParameterHandler, &ParameterHandler::onLiveData>(this);
}

void ParameterHandler::listen()
{
    if (link_.parameter())
        link_.listen(liveCallback());
}

void ParameterHandler::setShown(bool shown)
{
    shown_ = shown;
    if (!shown) {
        tickConnection_.disconnect();
        link_.stopListening();
        return;
    }
    if (timer_ && !tickConnection_.isConnected())
        tickConnection_ = timer_->tick.connect([this] { onTick(); });
    listen();
    dirty_ = true;
}

void ParameterHandler::rebindInput(bool notify)
{
    calibrationConnection_.disconnect();
    unitsConnection_.disconnect();
    ranges_.clear();
    if (vellora::Parameter* parameter = link_.parameter()) {
        // Another unit chosen for the parameter's quantity changes its units
        // text and its values' scaling.
        if (vellora::Vdf* vdf = parameter->vdf())
            unitsConnection_ = vdf->unitsChanged.connect([this] {
                dirty_ = true;
                if (objectChanged_)
                    objectChanged_(*this);
            });
        valueType_ = parameter->rawType();
        ranges_.addObject(*parameter);
        if (vellora::ICalibration* calibration = parameter->calibration())
            calibrationConnection_ = calibration->changed.connect(
                [this](const std::vector<vellora::ChangeDetail>& changes) {
                    // An empty list: the calibration does not know what changed.
                    if (changes.empty() || ranges_.touches(changes))
                        dirty_ = true;
                });
        var_ = lastValue_ = vellora::Var::zero();
        if (shown_)
            listen();
    } else {
        link_.stopListening();
    }
    dirty_ = true;
    if (notify && objectChanged_)
        objectChanged_(*this);
}

void ParameterHandler::setSession(IParameterLinkHolder* session)
{
    modelConnection_.disconnect();
    const bool changed = link_.setHolder(session);
    if (objectChanged_)
        objectChanged_(*this);
    var_ = lastValue_ = vellora::Var::zero();
    dirty_ = true;
    if (session)
        if (korr::Model* model = session->linkParameterModel())
            modelConnection_ = model->changed.connect(
                [this](const korr::ModelSelection&, const korr::Model*) { reresolve(); });
    // The listener ended with the old holder: the parameter found again is
    // listened to at once while shown.
    if (changed)
        rebindInput(false);
    else if (shown_)
        listen();
}

void ParameterHandler::reresolve()
{
    if (link_.resolve())
        rebindInput();
}

bool ParameterHandler::setInputName(const korr::String& name)
{
    link_.setReference(name);
    if (!link_.resolve())
        return false;
    rebindInput();
    return true;
}

bool ParameterHandler::setInputObject(vellora::Parameter* parameter)
{
    if (!link_.setParameter(parameter))
        return false;
    rebindInput();
    return true;
}

void ParameterHandler::onLiveData(const vellora::DataListenerRecord& record, std::uint32_t,
                                  std::uint32_t)
{
    vellora::Parameter* parameter = link_.parameter();
    if (!parameter || !record.data)
        return;
    // More than 8 bytes cannot be one raw value: the reading is refused and
    // the value kept rather than letting the decoder throw into the ECU's
    // delivery.
    if (record.size > 8) {
        korr::logging::logWarning("ParameterHandler: reading of ", record.size, " bytes for ",
                                  parameter->name(), " refused");
        return;
    }
    const vellora::Var decoded = parameter->decodeRaw(vellora::EcuRaw(record.data, record.size));
    if (decoded == lastValue_)
        return;
    dirty_ = true;
    var_ = lastValue_ = decoded;
    var_.setType(valueType_);
}

void ParameterHandler::onTick()
{
    if (!dirty_ || !valueChanged_)
        return;
    // The hook may hide the view or destroy it with this handler.
    const ValueChanged hook = valueChanged_;
    korr::GuardedPtr<ParameterHandler> self(this);
    const bool handled = hook(*this);
    if (self && handled)
        dirty_ = false;
}

vellora::Var ParameterHandler::currentValue() const
{
    vellora::Parameter* parameter = link_.parameter();
    if (!parameter || !link_.holderEcu())
        return {};
    return parameter->realFromRaw(var_);
}

korr::String ParameterHandler::valueText() const
{
    if (!link_.parameter() || !link_.holderEcu())
        return {};
    return link_.valueText(var_);
}

void ParameterHandler::limits(vellora::Var* minimum, vellora::Var* maximum) const
{
    vellora::Var low, high;
    if (vellora::Parameter* parameter = link_.parameter())
        parameter->viewRange(low, high);
    if (minimum)
        *minimum = low;
    if (maximum)
        *maximum = high;
}

korr::String ParameterHandler::unitsText() const
{
    vellora::Parameter* parameter = link_.parameter();
    if (!parameter)
        return korr::String();
    const vellora::UnitsRecord& record = parameter->unitsRecord(parameter->calibration());
    if (vellora::Vdf* vdf = parameter->vdf())
        return vdf->unitsText(record);
    return record.unit;
}

void ParameterHandler::defaultLabel(korr::String& label) const
{
    label = unitsText();
}

bool ParameterHandler::isFloatOutput() const
{
    vellora::Parameter* parameter = link_.parameter();
    if (!parameter)
        return true;
    return !parameter->enumeration() && (parameter->realType() & vellora::VarType::FloatingBit);
}

bool ParameterHandler::isLive() const
{
    vellora::Ecu* ecu = link_.holderEcu();
    return ecu && ecu->isLive();
}

void ParameterHandler::setRate(int rate)
{
    link_.setRate(std::uint32_t(rate));
}

void ParameterHandler::addUpdateRateProperty(korr::PropertyModel& model, const korr::String& key,
                                             const korr::String& caption, const korr::String& help)
{
    korr::StringMapPolicy<int> policy;
    policy.entries = {{0, L"0 (Fastest)"},
                      {1, L"1 (Half Speed)"},
                      {2, L"2 (Quarter Speed)"},
                      {3, L"3 (Default)"},
                      {4, L"4"},
                      {5, L"5"},
                      {6, L"6"},
                      {7, L"7 (Slowest)"},
                      {-1, L""}};
    korr::GuardedPtr<ParameterHandler> self(this);
    model.add(korr::makeProperty(
                  std::move(policy), korr::describeProperty(key, caption, help),
                  [self] { return self ? self->rate() : kDefaultRate; },
                  [self](int rate) {
                      if (self)
                          self->setRate(rate);
                  })
                  .get());
}

void ParameterHandler::setEcu(vellora::Ecu* ecu)
{
    if (ecu == ecu_.get())
        return;
    ecu_ = ecu;
    rebind();
}

void ParameterHandler::setObject(vellora::EcuObject* object)
{
    if (object == object_)
        return;
    object_ = object;
    value_.reset();
    pending_ = false;
    rebind();
}

void ParameterHandler::start()
{
    if (started_)
        return;
    started_ = true;
    rebind();
}

void ParameterHandler::stop()
{
    if (!started_)
        return;
    started_ = false;
    rebind();
}

void ParameterHandler::rebind()
{
    monitor_.unbind();
    vellora::Ecu* ecu = ecu_.get();
    if (!started_ || !ecu || !object_)
        return;
    monitor_.bind(&ecu->commsApi(), object_, [this](double value) { onValue(value); });
}

void ParameterHandler::onValue(double value)
{
    if (value_ && *value_ == value)
        return;
    value_ = value;
    pending_ = true;
}

bool ParameterHandler::tick()
{
    if (!pending_)
        return false;
    pending_ = false;
    if (callback_)
        callback_();
    return true;
}

} // namespace txcore
