/*
 * Converts values between the engine and the application's strings, Variants, Vars and automation
 * Variants. The scriptTo functions answer false when the engine has an exception pending and then
 * leave their output as it was; the toScript overloads hand back a script value in every case.
 * VariantReader and VariantWriter walk nested values recursively under the same depth bound, and
 * the reader also refuses cycles and limits the total number of elements. Converting an object can
 * run script code, so callers must expect side effects.
 */
#include "app/scripting/v8/JSConvert.h"

#include "app/scripting/v8/JSBinding.h"
#include "core/foundation/ui/Icon.h"

#include <vector>

namespace {

// 64-bit integers below this magnitude become script numbers, larger ones decimal text. A double
// holds integers exactly up to 2^53, so nothing sent as a number is rounded.
constexpr std::uint64_t kExactLimit = 281474976710655ull; // 2^48 - 1

// Text the engine refuses, such as one over its length limit, becomes the empty string, so callers
// always get a usable handle.
v8::Local<v8::String> twoByte(v8::Isolate* isolate, const std::vector<std::uint16_t>& units)
{
    v8::Local<v8::String> s;
    if (!v8::String::NewFromTwoByte(isolate, units.data(), v8::NewStringType::kNormal,
                                    static_cast<int>(units.size()))
             .ToLocal(&s))
        return v8::String::Empty(isolate);
    return s;
}

// Reads script values into Variants within the nesting and size bounds.
class VariantReader
{
public:
    VariantReader(v8::Isolate* isolate, v8::Local<v8::Context> context)
        : isolate_(isolate), context_(context)
    {}

    // Callers start at depth 0. Every object or array is entered before its members are read. What
    // is neither object, number, string nor boolean, such as undefined or null, becomes a default
    // Variant. False means that an exception is pending.
    bool read(v8::Local<v8::Value> value, korr::Variant& out, int depth)
    {
        if (value->IsObject()) {
            v8::Local<v8::Object> object = value.As<v8::Object>();
            if (!enter(object, depth))
                return false;
            const bool ok = value->IsArray() ? readArray(value.As<v8::Array>(), out, depth)
                                             : readObject(object, out, depth);
            // Popped after a failure too, so path_ holds only the ancestors. An object reached
            // twice side by side, as x in {a: x, b: x}, is therefore no cycle and is read twice.
            path_.pop_back();
            return ok;
        }
        // Every script number is stored as a double, whole ones included.
        if (value->IsNumber())
            out = korr::Variant(value.As<v8::Number>()->Value());
        else if (value->IsString())
            out = korr::Variant(fromScriptString(isolate_, value.As<v8::String>()));
        else if (value->IsBoolean())
            out = korr::Variant(value->BooleanValue(isolate_));
        else
            out = korr::Variant();
        return true;
    }

private:
    // Objects and arrays on the way from the top value to the one being
    // read: one of them met again is a cycle, refused before it would be
    // read to the depth bound.
    bool enter(v8::Local<v8::Object> object, int depth)
    {
        for (const v8::Local<v8::Object>& outer : path_)
            if (outer == object) {
                throwScriptException(isolate_, kJSConvertCycleMessage);
                return false;
            }
        // The top value has depth 0, so exactly kJSConvertMaxDepth nested levels pass and the next
        // one is refused.
        if (depth >= kJSConvertMaxDepth) {
            throwScriptException(isolate_, kJSConvertDepthMessage);
            return false;
        }
        path_.push_back(object);
        return true;
    }
    bool count(std::size_t n)
    {
        // elements_ runs over the whole value, not one array. Comparing with what is left avoids
        // an overflow of the sum: with a limit of 10 and 7 counted, 3 more pass and 4 fail.
        if (n <= kJSConvertMaxElements - elements_) {
            elements_ += n;
            return true;
        }
        throwScriptException(isolate_,
                             L"Value too large to convert (more than 1048576 elements)");
        return false;
    }

    bool readArray(v8::Local<v8::Array> array, korr::Variant& out, int depth)
    {
        std::uint32_t length = array->Length();
        // Counted before the list is allocated, so a sparse array with a huge length costs no
        // memory before it is refused.
        if (!count(length))
            return false;
        korr::Variant::List list(length);
        for (std::uint32_t i = 0; i < length; ++i) {
            v8::Local<v8::Value> element;
            // Get can run a getter. Holes, and elements a getter removed meanwhile, read as
            // undefined, so the length taken at the start stays valid.
            if (!array->Get(context_, i).ToLocal(&element) || !read(element, list[i], depth + 1))
                return false;
        }
        out = korr::Variant(std::move(list));
        return true;
    }

    bool readObject(v8::Local<v8::Object> object, korr::Variant& out, int depth)
    {
        // Index keys are skipped by the engine itself: a string object or a
        // typed array of millions of elements lists none of them.
        v8::Local<v8::Array> names;
        if (!object
                 ->GetPropertyNames(context_, v8::KeyCollectionMode::kOwnOnly,
                                    static_cast<v8::PropertyFilter>(v8::ONLY_ENUMERABLE |
                                                                    v8::SKIP_SYMBOLS),
                                    v8::IndexFilter::kSkipIndices,
                                    v8::KeyConversionMode::kKeepNumbers)
                 .ToLocal(&names))
            return false;
        std::uint32_t length = names->Length();
        // Counts the keys of this object alone; nested members are counted when read comes to
        // them.
        if (!count(length))
            return false;
        korr::Variant::Map map;
        for (std::uint32_t i = 0; i < length; ++i) {
            v8::Local<v8::Value> name;
            if (!names->Get(context_, i).ToLocal(&name))
                return false;
            if (!name->IsString())
                continue; // integer-like keys come as numbers
            v8::Local<v8::Value> member;
            // A getter that throws ends the whole conversion, with its exception left pending for
            // the script.
            if (!object->Get(context_, name).ToLocal(&member))
                return false;
            korr::Variant converted;
            if (!read(member, converted, depth + 1))
                return false;
            map[fromScriptString(isolate_, name.As<v8::String>())] = std::move(converted);
        }
        out = korr::Variant(map);
        return true;
    }

    v8::Isolate* isolate_;
    v8::Local<v8::Context> context_;
    std::size_t elements_ = 0;
    std::vector<v8::Local<v8::Object>> path_;
};

v8::Local<v8::Value> int64ToScript(v8::Isolate* isolate, std::int64_t value)
{
    // Negated as unsigned, because the lowest int64 has no positive counterpart: its magnitude
    // comes out as 2^63 without a signed overflow. So -5 becomes a number and -281474976710655 a
    // text.
    std::uint64_t magnitude =
        value < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(value) : std::uint64_t(value);
    if (magnitude < kExactLimit)
        return v8::Number::New(isolate, static_cast<double>(value));
    return toScriptString(isolate, korr::String(std::to_string(value)));
}

v8::Local<v8::Value> uint64ToScript(v8::Isolate* isolate, std::uint64_t value)
{
    // 281474976710654 is the last value sent as a number; 281474976710655 already goes as text.
    if (value < kExactLimit)
        return v8::Number::New(isolate, static_cast<double>(value));
    return toScriptString(isolate, korr::String(std::to_string(value)));
}

} // namespace

v8::Local<v8::String> toScriptString(v8::Isolate* isolate, const korr::String& text)
{
    std::vector<std::uint16_t> units;
    // Only a first guess: characters above 0xFFFF take two units and let the vector grow.
    units.reserve(text.length());
    for (wxUniChar c : text) {
        std::uint32_t cp = c.GetValue();
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            // Splits the character into a surrogate pair. U+1F600 leaves 0xF600, whose upper bits
            // 0x3D give 0xD83D and whose lower ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            units.push_back(static_cast<std::uint16_t>(0xD800 + (cp >> 10)));
            units.push_back(static_cast<std::uint16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            // Values beyond Unicode become the replacement character; a lone surrogate passes
            // unchanged.
            units.push_back(static_cast<std::uint16_t>(cp > 0x10FFFF ? 0xFFFD : cp));
        }
    }
    return twoByte(isolate, units);
}

korr::String fromScriptString(v8::Isolate* isolate, v8::Local<v8::String> text)
{
    int length = text->Length();
    std::vector<std::uint16_t> units(static_cast<std::size_t>(length));
    // The buffer has room for the units only, hence no terminating zero.
    if (length > 0)
        text->Write(isolate, units.data(), 0, length, v8::String::NO_NULL_TERMINATION);
    std::wstring wide;
    wide.reserve(units.size());
    for (std::size_t i = 0; i < units.size(); ++i) {
        std::uint32_t u = units[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            // Joins a pair into one character: 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200,
            // which is 0x1F600. A surrogate without its partner fails the test above and is kept
            // as it is.
            u = 0x10000 + ((u - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        // Relies on a wchar_t of 32 bits; a joined pair would not fit into 16.
        wide.push_back(static_cast<wchar_t>(u));
    }
    return korr::String(wide.c_str(), wide.size());
}

bool scriptToString(v8::Isolate* isolate, v8::Local<v8::Context> context,
                    v8::Local<v8::Value> value, korr::String& out)
{
    // Strings skip the engine's conversion, which for other values may run the script's toString
    // and may throw, as it does for a symbol. Null and undefined are no failure: they give the
    // texts "null" and "undefined".
    if (value->IsString()) {
        out = fromScriptString(isolate, value.As<v8::String>());
        return true;
    }
    v8::Local<v8::String> text;
    if (!value->ToString(context).ToLocal(&text))
        return false;
    out = fromScriptString(isolate, text);
    return true;
}

bool scriptToUtf8(v8::Isolate* isolate, v8::Local<v8::Context> context,
                  v8::Local<v8::Value> value, std::string& out)
{
    v8::Local<v8::String> text;
    if (!value->ToString(context).ToLocal(&text))
        return false;
    // Counts bytes, not characters: "é" takes two. The string is sized exactly, so no terminating
    // zero may be written.
    out.resize(static_cast<std::size_t>(text->Utf8Length(isolate)));
    if (!out.empty())
        text->WriteUtf8(isolate, out.data(), static_cast<int>(out.size()), nullptr,
                        v8::String::NO_NULL_TERMINATION);
    return true;
}

// Follows the script's own integer rules and does not clamp: 2.9 gives 2, 4294967295 gives -1, NaN
// and "abc" give 0. Objects may run valueOf, which can throw.
bool scriptToInt(v8::Local<v8::Context> context, v8::Local<v8::Value> value, std::int32_t& out)
{
    return value->Int32Value(context).To(&out);
}

// Wraps modulo 2^32 like the signed case, so -1 gives 4294967295.
bool scriptToUInt(v8::Local<v8::Context> context, v8::Local<v8::Value> value,
                  std::uint32_t& out)
{
    return value->Uint32Value(context).To(&out);
}

bool scriptToVar(v8::Isolate* isolate, v8::Local<v8::Context> context,
                 v8::Local<v8::Value> value, vellora::Var& out)
{
    // Undefined and null stay apart: the first gives an empty Var, the second an unsigned 0. A
    // string is handed over as text, not turned into a number here.
    if (value->IsNumber()) {
        out = vellora::Var::ofDouble(value.As<v8::Number>()->Value());
    } else if (value->IsString()) {
        out = vellora::Var::fromString(fromScriptString(isolate, value.As<v8::String>()));
    } else if (value->IsUndefined()) {
        out = vellora::Var();
    } else if (value->IsNull()) {
        out = vellora::Var::ofUInt32(0);
    } else {
        double number = 0;
        // Takes in booleans and objects: true gives 1.0, a plain {} gives NaN. An object's valueOf
        // may throw, which ends in false.
        if (!value->NumberValue(context).To(&number))
            return false;
        out = vellora::Var::ofDouble(number);
    }
    return true;
}

bool scriptToVariant(v8::Isolate* isolate, v8::Local<v8::Context> context,
                     v8::Local<v8::Value> value, korr::Variant& out)
{
    VariantReader reader(isolate, context);
    // Read into a local first, so that a failure halfway leaves the caller's value alone.
    korr::Variant result;
    if (!reader.read(value, result, 0))
        return false;
    out = std::move(result);
    return true;
}

bool scriptToAutomationVariant(v8::Isolate* isolate, v8::Local<v8::Context>,
                               v8::Local<v8::Value> value, korr::automation::Variant& out)
{
    using namespace korr::automation;
    // The order decides, since a number can pass several tests: 5 is both Uint32 and Int32 and
    // becomes UI4, -5 becomes I4, 2.5 and 3e10 fall through to R8. Objects, arrays and undefined
    // become an empty Variant without an error.
    if (value->IsNull())
        out = Variant::ofNull();
    else if (value->IsUint32())
        out = Variant::ofUI4(value.As<v8::Uint32>()->Value());
    else if (value->IsInt32())
        out = Variant::ofI4(value.As<v8::Int32>()->Value());
    else if (value->IsNumber())
        out = Variant::ofR8(value.As<v8::Number>()->Value());
    else if (value->IsBoolean())
        out = Variant::ofBool(value->BooleanValue(isolate));
    else if (value->IsString())
        out = Variant::ofBstr(fromScriptString(isolate, value.As<v8::String>()));
    else
        out = Variant();
    return true;
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, const korr::String& text)
{
    return toScriptString(isolate, text);
}

namespace {

// Writes Variants as script values within the nesting bound. Past it the
// script exception is thrown once and every level answers undefined.
class VariantWriter
{
public:
    explicit VariantWriter(v8::Isolate* isolate) : isolate_(isolate) {}

    v8::Local<v8::Value> write(const korr::Variant& value, int depth);

private:
    // Only objects and arrays are checked, so plain values directly inside the deepest allowed
    // container are still written.
    bool enter(int depth)
    {
        if (depth < kJSConvertMaxDepth)
            return true;
        throwScriptException(isolate_, kJSConvertDepthMessage);
        // The flag is needed besides the undefined result, because a member of kind Null gives
        // undefined without any failure.
        failed_ = true;
        return false;
    }

    v8::Isolate* isolate_;
    bool failed_ = false;
};

v8::Local<v8::Value> VariantWriter::write(const korr::Variant& value, int depth)
{
    v8::Isolate* isolate = isolate_;
    using Kind = korr::Variant::Kind;
    switch (value.kind()) {
    // Empty becomes null and Null becomes undefined. VariantReader does not keep them apart on the
    // way back: both read as a default Variant.
    case Kind::Empty:
        return v8::Null(isolate);
    case Kind::Null:
        return v8::Undefined(isolate);
    case Kind::Bool:
        return v8::Boolean::New(isolate, value.toBool());
    case Kind::Int32:
        return v8::Integer::New(isolate, value.toInt());
    case Kind::UInt32:
        return v8::Integer::NewFromUnsigned(isolate, value.toUInt());
    case Kind::Int64:
        return int64ToScript(isolate, value.toInt64());
    case Kind::UInt64:
        return uint64ToScript(isolate, value.toUInt64());
    case Kind::Double:
        return v8::Number::New(isolate, value.toDouble());
    case Kind::Float:
        return v8::Number::New(isolate, static_cast<double>(value.toFloat()));
    case Kind::String:
    case Kind::Bytes:
        return toScriptString(isolate, value.toString());
    case Kind::Utf8String: {
        std::string utf8;
        value.toStdString(utf8);
        return toScript(isolate, utf8);
    }
    case Kind::Icon:
        // Only the icon's name reaches the script, not its image.
        return toScriptString(isolate, value.toIcon().name());
    case Kind::Object: {
        if (!enter(depth))
            return v8::Undefined(isolate);
        // New objects belong to the current context, so the caller must have entered one.
        v8::Local<v8::Context> context = isolate->GetCurrentContext();
        v8::Local<v8::Object> object = v8::Object::New(isolate);
        // Own data properties: setters a script put on Object.prototype are
        // not called (and cannot fail the conversion).
        for (const auto& [key, member] : const_cast<korr::Variant&>(value).objectMembers()) {
            v8::Local<v8::Value> converted = write(member, depth + 1);
            // Tested after each member, so that the first failure unwinds all levels without a
            // second exception being thrown over it.
            if (failed_)
                return v8::Undefined(isolate);
            // Nothing means that the engine has an exception pending; filling stops, and the
            // caller sees that exception and not the partly filled object.
            if (object->CreateDataProperty(context, toScriptString(isolate, key), converted)
                    .IsNothing())
                break;
        }
        return object;
    }
    case Kind::Array: {
        if (!enter(depth))
            return v8::Undefined(isolate);
        v8::Local<v8::Context> context = isolate->GetCurrentContext();
        const korr::Variant::List& list = const_cast<korr::Variant&>(value).arrayElements();
        v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            v8::Local<v8::Value> converted = write(list[i], depth + 1);
            if (failed_)
                return v8::Undefined(isolate);
            // Defined as own elements by index, like the members above, so setters on
            // Array.prototype are not called either.
            if (array->CreateDataProperty(context, static_cast<std::uint32_t>(i), converted)
                    .IsNothing())
                break;
        }
        return array;
    }
    default:
        return v8::Undefined(isolate);
    }
}

} // namespace

v8::Local<v8::Value> toScript(v8::Isolate* isolate, const korr::Variant& value)
{
    // A new writer for each conversion, because failed_ is never reset.
    return VariantWriter(isolate).write(value, 0);
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, const vellora::Var& value)
{
    std::uint32_t code = value.code();
    switch (code) {
    case vellora::VarType::Undefined:
        return v8::Undefined(isolate);
    case vellora::VarType::UInt8:
    case vellora::VarType::UInt16:
    case vellora::VarType::UInt24:
    case vellora::VarType::UInt32:
    case vellora::VarType::CC16:
    case vellora::VarType::CC24:
    case vellora::VarType::CC32:
        return v8::Integer::NewFromUnsigned(isolate, static_cast<std::uint32_t>(value.payload()));
    case vellora::VarType::Int8:
    case vellora::VarType::Int16:
    case vellora::VarType::Int24:
    case vellora::VarType::Int32:
        // Keeps the low 32 bits, so narrow negative values must come sign-extended: a payload of
        // all one bits gives -1 for Int8, but 0xFF alone would give 255.
        return v8::Integer::New(isolate, static_cast<std::int32_t>(value.payload()));
    case vellora::VarType::Float:
    case vellora::VarType::Double:
        return v8::Number::New(isolate, value.toDouble());
    case vellora::VarType::UInt64:
    case vellora::VarType::Int64: {
        // Only the signed type can be negative; the same payload as UInt64 is a large positive
        // value. Negative Int64 values go as text whatever their size, unlike those of a
        // korr::Variant.
        bool negative = code == vellora::VarType::Int64 &&
                        static_cast<std::int64_t>(value.payload()) < 0;
        if (!negative && value.payload() < kExactLimit)
            return v8::Number::New(isolate, static_cast<double>(value.payload()));
        return toScriptString(isolate, value.toString());
    }
    default:
        return v8::Number::New(isolate, value.toDouble());
    }
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, const korr::automation::Variant& value)
{
    using namespace korr::automation;
    // Leads the integer types through Var, so they follow the same number rules. Signed members
    // are widened to int64 first to carry the sign: an iVal of -2 gives the payload
    // 0xFFFFFFFFFFFFFFFE and comes out as -2. Unsigned ones are filled with zeros.
    auto viaVar = [&](std::uint64_t payload, std::uint32_t code) {
        return toScript(isolate, vellora::Var(payload, code));
    };
    switch (value.vt) {
    case VT_NULL:
        return v8::Null(isolate);
    case VT_I2:
        return viaVar(std::uint64_t(std::int64_t(value.iVal)), vellora::VarType::Int16);
    case VT_I4:
        return viaVar(std::uint64_t(std::int64_t(value.lVal)), vellora::VarType::Int32);
    case VT_INT:
        return viaVar(std::uint64_t(std::int64_t(value.intVal)), vellora::VarType::Int32);
    case VT_I1:
        return viaVar(std::uint64_t(std::int64_t(value.cVal)), vellora::VarType::Int8);
    case VT_UI1:
        return viaVar(value.bVal, vellora::VarType::UInt8);
    case VT_UI2:
        return viaVar(value.uiVal, vellora::VarType::UInt16);
    case VT_UI4:
        return viaVar(value.ulVal, vellora::VarType::UInt32);
    case VT_UINT:
        return viaVar(value.uintVal, vellora::VarType::UInt32);
    case VT_R4:
        return toScript(isolate, vellora::Var::ofFloat(value.fltVal));
    case VT_R8:
        return toScript(isolate, vellora::Var::ofDouble(value.dblVal));
    case VT_BSTR:
        return toScriptString(isolate, value.bstrVal);
    case VT_BOOL:
        // Automation's true is -1, not 1, so anything but zero counts as true.
        return v8::Boolean::New(isolate, value.boolVal != 0);
    // Takes in the empty Variant as well, which thus stays apart from VT_NULL.
    default:
        return v8::Undefined(isolate);
    }
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, bool value)
{
    return v8::Boolean::New(isolate, value);
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, std::int32_t value)
{
    return v8::Integer::New(isolate, value);
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, std::uint32_t value)
{
    // The unsigned maker matters above 2^31 - 1: 4000000000 stays positive, where the signed one
    // would show -294967296.
    return v8::Integer::NewFromUnsigned(isolate, value);
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, double value)
{
    return v8::Number::New(isolate, value);
}

v8::Local<v8::Value> toScript(v8::Isolate* isolate, const std::string& utf8)
{
    v8::Local<v8::String> s;
    // The size is passed, so zero bytes inside the text do not end it. Text the engine refuses for
    // its length becomes the empty string.
    if (!v8::String::NewFromUtf8(isolate, utf8.data(), v8::NewStringType::kNormal,
                                 static_cast<int>(utf8.size()))
             .ToLocal(&s))
        return v8::String::Empty(isolate);
    return s;
}
