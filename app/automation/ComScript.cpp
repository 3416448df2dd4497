#include "app/automation/ComScript.h"

#include "app/automation/AutomationCall.h"
#include "app/automation/ScriptFileText.h"
#include "app/scripting/IScriptable.h"
#include "core/foundation/base/GuardedObject.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace korr {

using AVariant = automation::Variant;
using automation::automationCall;

struct ComScriptFunction::Binding : public GuardedObject
{
    std::string name;
    txcore::AutomationScript::Function function;
};

struct ComScript::Private : public txcore::IScriptable
{
    Private(txcore::IScriptHost* host, txcore::AutomationScript::Globals globals)
        : engine(host, std::move(globals), this)
    {}

    String scriptSourceName() const override { return String("COM Script"); }
    String script() const override { return source; }

    String source;
    txcore::AutomationScript engine;
    // The bindings of the functions handed out; an entry whose function is
    // gone is dropped at the next GetFunction.
    std::vector<GuardedPtr<ComScriptFunction::Binding>> functions;
    // The script's own error text (see the header).
    String lastError;
    bool compiled = false;
    bool executed = false;
};

ComScript::ComScript(txcore::IScriptHost* host, txcore::AutomationScript::Globals globals)
    : private_(std::make_unique<Private>(host, std::move(globals)))
{}

ComScript::~ComScript()
{
    unbindFunctions();
}

HRESULT ComScript::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComScript::iid);
}

txcore::AutomationScript& ComScript::engine()
{
    return private_->engine;
}

bool ComScript::isExecuted() const
{
    return private_->executed;
}

void ComScript::unbindFunctions()
{
    for (const GuardedPtr<ComScriptFunction::Binding>& entry : private_->functions)
        if (ComScriptFunction::Binding* binding = entry.get())
            if (binding->function.isBound())
                private_->engine.release(binding->function);
}

HRESULT ComScript::get_LastError(String* text)
{
    if (!text)
        return E_POINTER;
    *text = private_->lastError;
    return S_OK;
}

HRESULT ComScript::get_LastErrorCode(std::uint32_t* code)
{
    if (!code)
        return E_POINTER;
    *code = private_->lastError.IsEmpty() ? 0 : 1;
    return S_OK;
}

HRESULT ComScript::compileText(const String& text, std::int32_t* ok)
{
    unbindFunctions();
    private_->compiled = false;
    private_->executed = false;
    private_->source = text;
    private_->compiled = private_->engine.compile(text);
    *ok = private_->compiled ? 1 : 0;
    return S_OK;
}

HRESULT ComScript::Compile(const String* script, std::int32_t* ok)
{
    return automationCall(nullptr, [&] {
        if (!script || !ok)
            return E_INVALIDARG;
        return compileText(*script, ok);
    });
}

HRESULT ComScript::CompileFile(const String* path, std::int32_t* ok)
{
    return automationCall(nullptr, [&] {
        if (!path || !ok)
            return E_INVALIDARG;
        std::string bytes;
        if (!automation::readScriptFile(*path, bytes)) {
            korr::setLastMessage(String("\"") + *path + String("\" could not be opened."));
            return E_INVALIDARG;
        }
        return compileText(automation::scriptFileText(bytes), ok);
    });
}

HRESULT ComScript::Execute(AVariant* result)
{
    return automationCall(nullptr, [&] {
        if (!result || !private_->compiled)
            return E_INVALIDARG;
        unbindFunctions();
        private_->executed = false;
        // A failed run is no failure of the call: the result stays as it was.
        private_->executed = private_->engine.execute(*result);
        return S_OK;
    });
}

HRESULT ComScript::GetFunction(const String* name, ComScriptFunction** function)
{
    return automationCall(nullptr, [&] {
        if (!name || !function)
            return E_INVALIDARG;
        *function = nullptr;
        auto* made = new ComScriptFunction(this, *name);
        std::erase_if(private_->functions,
                      [](const GuardedPtr<ComScriptFunction::Binding>& entry) {
                          return entry.isNull();
                      });
        private_->functions.emplace_back(made->binding_.get());
        *function = made;
        return S_OK;
    });
}

HRESULT ComScript::invokeMember(automation::MemberCall& call)
{
    const auto& args = call.args;
    AVariant& out = call.result;
    const auto text = [&](std::size_t at) -> const String* {
        const AVariant& arg = args.at(at);
        return arg.bstrNull ? nullptr : &arg.bstrVal;
    };
    HRESULT hr = S_OK;
    switch (call.member->id) {
    case 1: {
        String error;
        hr = get_LastError(&error);
        if (succeeded(hr))
            out = AVariant::ofBstr(std::move(error));
        return hr;
    }
    case 2: {
        std::uint32_t code = 0;
        hr = get_LastErrorCode(&code);
        if (succeeded(hr)) {
            out.vt = automation::VT_UINT;
            out.uintVal = code;
        }
        return hr;
    }
    case 3:
    case 6: {
        std::int32_t ok = 0;
        hr = call.member->id == 3 ? Compile(text(0), &ok) : CompileFile(text(0), &ok);
        if (succeeded(hr))
            out = AVariant::ofI4(ok);
        return hr;
    }
    case 4:
        return Execute(&out);
    case 5: {
        ComScriptFunction* function = nullptr;
        hr = GetFunction(text(0), &function);
        if (succeeded(hr) && function) {
            out = AVariant::ofDispatch(function);
            function->Release(); // the result holds the reference now
        }
        return hr;
    }
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

// ---- ComScriptFunction ----

ComScriptFunction::ComScriptFunction(ComScript* script, const String& name)
    : script_(script), binding_(std::make_unique<Binding>())
{
    binding_->name = name.toUtf8();
    script_->AddRef();
}

ComScriptFunction::~ComScriptFunction()
{
    if (binding_->function.isBound())
        script_->engine().release(binding_->function);
    binding_.reset();
    script_->Release();
}

HRESULT ComScriptFunction::QueryInterface(const Guid& iid, void** result)
{
    return answerQuery(iid, result, IComScriptFunction::iid);
}

HRESULT ComScriptFunction::Bind(std::int32_t* ok)
{
    return automationCall(nullptr, [&] {
        if (!ok)
            return E_INVALIDARG;
        if (!script_->isExecuted()) {
            *ok = 0;
            korr::setLastMessage(String("Script was not executed prior to binding the function."));
            return S_OK;
        }
        if (binding_->function.isBound()) {
            *ok = 1;
            return S_OK;
        }
        *ok = script_->engine().bind(binding_->name, binding_->function) ? 1 : 0;
        return S_OK;
    });
}

HRESULT ComScriptFunction::Call(const automation::SafeArray* args, AVariant* result)
{
    return automationCall(nullptr, [&] {
        if (!result)
            return E_INVALIDARG;
        if (args && args->bounds.size() > 1)
            return E_INVALIDARG;
        if (!binding_->function.isBound()) {
            std::int32_t ok = 0;
            const HRESULT hr = Bind(&ok);
            if (failed(hr))
                return hr;
            if (!ok)
                return E_INVALIDARG;
        }
        std::vector<AVariant> values;
        if (args) {
            const std::size_t count = std::min(args->elementCount(), args->elements.size());
            values.assign(args->elements.begin(), args->elements.begin() + std::ptrdiff_t(count));
        }
        AVariant answer;
        if (!script_->engine().call(binding_->function, values, answer))
            return E_INVALIDARG;
        *result = std::move(answer);
        return S_OK;
    });
}

HRESULT ComScriptFunction::invokeMember(automation::MemberCall& call)
{
    switch (call.member->id) {
    case 1: {
        std::int32_t ok = 0;
        const HRESULT hr = Bind(&ok);
        if (succeeded(hr)) {
            call.result.vt = automation::VT_INT;
            call.result.intVal = ok;
        }
        return hr;
    }
    case 2:
        return Call(call.args.at(0).parray.get(), &call.result);
    default:
        return DISP_E_MEMBERNOTFOUND;
    }
}

} // namespace korr
