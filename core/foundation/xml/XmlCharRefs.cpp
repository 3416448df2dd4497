#include "core/foundation/xml/XmlCharRefs.h"

#include <cstring>
#include <iterator>
#include <unordered_map>

namespace korr::xml {

namespace {

struct Reference
{
    const char* name;
    char32_t code;
};

// In table order: the markup characters first, then the HTML 4.01 Latin-1,
// symbol and special sets. "nbsp" is a plain space here.
constexpr Reference kReferences[] = {
    {"quot", 34},
    {"dollar", 36},
    {"amp", 38},
    {"apos", 39},
    {"lt", 60},
    {"gt", 62},
    {"nbsp", 32},
    // Latin-1
    {"iexcl", 161},
    {"cent", 162},
    {"pound", 163},
    {"curren", 164},
    {"yen", 165},
    {"brvbar", 166},
    {"sect", 167},
    {"uml", 168},
    {"copy", 169},
    {"ordf", 170},
    {"laquo", 171},
    {"not", 172},
    {"shy", 173},
    {"reg", 174},
    {"macr", 175},
    {"deg", 176},
    {"plusmn", 177},
    {"sup2", 178},
    {"sup3", 179},
    {"acute", 180},
    {"micro", 181},
    {"para", 182},
    {"middot", 183},
    {"cedil", 184},
    {"sup1", 185},
    {"ordm", 186},
    {"raquo", 187},
    {"frac14", 188},
    {"frac12", 189},
    {"frac34", 190},
    {"iquest", 191},
    {"Agrave", 192},
    {"Aacute", 193},
    {"Acirc", 194},
    {"Atilde", 195},
    {"Auml", 196},
    {"Aring", 197},
    {"AElig", 198},
    {"Ccedil", 199},
    {"Egrave", 200},
    {"Eacute", 201},
    {"Ecirc", 202},
    {"Euml", 203},
    {"Igrave", 204},
    {"Iacute", 205},
    {"Icirc", 206},
    {"Iuml", 207},
    {"ETH", 208},
    {"Ntilde", 209},
    {"Ograve", 210},
    {"Oacute", 211},
    {"Ocirc", 212},
    {"Otilde", 213},
    {"Ouml", 214},
    {"times", 215},
    {"Oslash", 216},
    {"Ugrave", 217},
    {"Uacute", 218},
    {"Ucirc", 219},
    {"Uuml", 220},
    {"Yacute", 221},
    {"THORN", 222},
    {"szlig", 223},
    {"agrave", 224},
    {"aacute", 225},
    {"acirc", 226},
    {"atilde", 227},
    {"auml", 228},
    {"aring", 229},
    {"aelig", 230},
    {"ccedil", 231},
    {"egrave", 232},
    {"eacute", 233},
    {"ecirc", 234},
    {"euml", 235},
    {"igrave", 236},
    {"iacute", 237},
    {"icirc", 238},
    {"iuml", 239},
    {"eth", 240},
    {"ntilde", 241},
    {"ograve", 242},
    {"oacute", 243},
    {"ocirc", 244},
    {"otilde", 245},
    {"ouml", 246},
    {"divide", 247},
    {"oslash", 248},
    {"ugrave", 249},
    {"uacute", 250},
    {"ucirc", 251},
    {"uuml", 252},
    {"yacute", 253},
    {"thorn", 254},
    {"yuml", 255},
    // Symbols and Greek letters
    {"fnof", 402},
    {"Alpha", 913},
    {"Beta", 914},
    {"Gamma", 915},
    {"Delta", 916},
    {"Epsilon", 917},
    {"Zeta", 918},
    {"Eta", 919},
    {"Theta", 920},
    {"Iota", 921},
    {"Kappa", 922},
    {"Lambda", 923},
    {"Mu", 924},
    {"Nu", 925},
    {"Xi", 926},
    {"Omicron", 927},
    {"Pi", 928},
    {"Rho", 929},
    {"Sigma", 931},
    {"Tau", 932},
    {"Upsilon", 933},
    {"Phi", 934},
    {"Chi", 935},
    {"Psi", 936},
    {"Omega", 937},
    {"alpha", 945},
    {"beta", 946},
    {"gamma", 947},
    {"delta", 948},
    {"epsilon", 949},
    {"zeta", 950},
    {"eta", 951},
    {"theta", 952},
    {"iota", 953},
    {"kappa", 954},
    {"lambda", 955},
    {"mu", 956},
    {"nu", 957},
    {"xi", 958},
    {"omicron", 959},
    {"pi", 960},
    {"rho", 961},
    {"sigmaf", 962},
    {"sigma", 963},
    {"tau", 964},
    {"upsilon", 965},
    {"phi", 966},
    {"chi", 967},
    {"psi", 968},
    {"omega", 969},
    {"thetasym", 977},
    {"upsih", 978},
    {"piv", 982},
    {"bull", 8226},
    {"hellip", 8230},
    {"prime", 8242},
    {"Prime", 8243},
    {"oline", 8254},
    {"frasl", 8260},
    {"weierp", 8472},
    {"image", 8465},
    {"real", 8476},
    {"trade", 8482},
    {"alefsym", 8501},
    {"larr", 8592},
    {"uarr", 8593},
    {"rarr", 8594},
    {"darr", 8595},
    {"harr", 8596},
    {"crarr", 8629},
    {"lArr", 8656},
    {"uArr", 8657},
    {"rArr", 8658},
    {"dArr", 8659},
    {"hArr", 8660},
    {"forall", 8704},
    {"part", 8706},
    {"exist", 8707},
    {"empty", 8709},
    {"nabla", 8711},
    {"isin", 8712},
    {"notin", 8713},
    {"ni", 8715},
    {"prod", 8719},
    {"sum", 8721},
    {"minus", 8722},
    {"lowast", 8727},
    {"radic", 8730},
    {"prop", 8733},
    {"infin", 8734},
    {"ang", 8736},
    {"and", 8743},
    {"or", 8744},
    {"cap", 8745},
    {"cup", 8746},
    {"int", 8747},
    {"there4", 8756},
    {"sim", 8764},
    {"cong", 8773},
    {"asymp", 8776},
    {"ne", 8800},
    {"equiv", 8801},
    {"le", 8804},
    {"ge", 8805},
    {"sub", 8834},
    {"sup", 8835},
    {"nsub", 8836},
    {"sube", 8838},
    {"supe", 8839},
    {"oplus", 8853},
    {"otimes", 8855},
    {"perp", 8869},
    {"sdot", 8901},
    {"lceil", 8968},
    {"rceil", 8969},
    {"lfloor", 8970},
    {"rfloor", 8971},
    {"lang", 9001},
    {"rang", 9002},
    {"loz", 9674},
    {"spades", 9824},
    {"clubs", 9827},
    {"hearts", 9829},
    {"diams", 9830},
    // Special characters
    {"OElig", 338},
    {"oelig", 339},
    {"Scaron", 352},
    {"scaron", 353},
    {"Yuml", 376},
    {"circ", 710},
    {"tilde", 732},
    {"ensp", 8194},
    {"emsp", 8195},
    {"thinsp", 8201},
    {"zwnj", 8204},
    {"zwj", 8205},
    {"lrm", 8206},
    {"rlm", 8207},
    {"ndash", 8211},
    {"mdash", 8212},
    {"lsquo", 8216},
    {"rsquo", 8217},
    {"sbquo", 8218},
    {"ldquo", 8220},
    {"rdquo", 8221},
    {"bdquo", 8222},
    {"dagger", 8224},
    {"Dagger", 8225},
    {"permil", 8240},
    {"lsaquo", 8249},
    {"rsaquo", 8250},
    {"euro", 8364},
};

struct Tables
{
    std::unordered_map<std::string_view, char32_t> byName;
    std::unordered_map<char32_t, std::string_view> byCode;

    Tables()
    {
        for (const Reference& r : kReferences) {
            byName.emplace(r.name, r.code);
            byCode.emplace(r.code, r.name); // the first name of a code wins
        }
    }
};

const Tables& tables()
{
    static const Tables instance;
    return instance;
}

// Longest name in the table ("thetasym").
constexpr std::size_t kLongestName = 8;
static_assert(kLongestName <= kLongestReference);

template <class Char>
const Char* referenceEnd(const Char* body, const Char* end)
{
    const Char* p = body;
    std::size_t zeros = 0;
    if (p < end && *p == Char('#')) {
        ++p;
        if (p < end && *p == Char('x'))
            ++p;
        const Char* digits = p;
        while (p < end && *p == Char('0'))
            ++p;
        zeros = static_cast<std::size_t>(p - digits);
    }
    for (; p < end; ++p) {
        if (*p == Char(';'))
            return p;
        if (static_cast<std::size_t>(p - body) - zeros >= kLongestReference)
            return nullptr;
    }
    return nullptr;
}

template <class Char>
long numericCode(const Char* body, std::size_t length)
{
    if (length < 2 || body[0] != Char('#'))
        return -1;
    const bool hex = body[1] == Char('x');
    std::size_t i = hex ? 2 : 1;
    if (i == length)
        return -1;
    long value = 0;
    for (; i < length; ++i) {
        const auto c = static_cast<std::uint32_t>(body[i]);
        long digit;
        if (c >= '0' && c <= '9')
            digit = static_cast<long>(c - '0');
        else if (hex && c >= 'a' && c <= 'f')
            digit = static_cast<long>(c - 'a' + 10);
        else if (hex && c >= 'A' && c <= 'F')
            digit = static_cast<long>(c - 'A' + 10);
        else
            return -1;
        value = value * (hex ? 16 : 10) + digit;
        if (value > 0x10FFFF)
            return -1;
    }
    return value;
}

} // namespace

const char* findReferenceEnd(const char* body, const char* end)
{
    return referenceEnd(body, end);
}

const wchar_t* findReferenceEnd(const wchar_t* body, const wchar_t* end)
{
    return referenceEnd(body, end);
}

long numericReferenceCode(std::string_view body)
{
    return numericCode(body.data(), body.size());
}

long numericReferenceCode(std::wstring_view body)
{
    return numericCode(body.data(), body.size());
}

std::string_view referenceName(char32_t code)
{
    const auto& byCode = tables().byCode;
    const auto it = byCode.find(code);
    return it == byCode.end() ? std::string_view() : it->second;
}

char32_t referenceCode(std::string_view name)
{
    const auto& byName = tables().byName;
    const auto it = byName.find(name);
    return it == byName.end() ? 0 : it->second;
}

char32_t referenceCode(std::wstring_view name)
{
    if (name.size() > kLongestName)
        return 0;
    char narrow[kLongestName];
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] <= 0 || name[i] > 127)
            return 0;
        narrow[i] = static_cast<char>(name[i]);
    }
    return referenceCode(std::string_view(narrow, name.size()));
}

std::size_t referenceCount()
{
    return std::size(kReferences);
}

bool decodeUtf8(const unsigned char* p, const unsigned char* end, std::wstring& out)
{
    const std::size_t start = out.size();
    out.resize(start + static_cast<std::size_t>(end - p));
    wchar_t* w = out.data() + start;
    bool ok = true;
    while (p < end) {
        // Runs of ASCII, eight bytes at a time.
        while (end - p >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            if (word & 0x8080808080808080ull)
                break;
            for (int i = 0; i < 8; ++i)
                w[i] = static_cast<wchar_t>(p[i]);
            p += 8;
            w += 8;
        }
        if (p == end)
            break;
        const unsigned c = *p;
        if (c < 0x80) {
            *w++ = static_cast<wchar_t>(c);
            ++p;
            continue;
        }
        unsigned need;
        std::uint32_t value;
        std::uint32_t minimum;
        if ((c & 0xE0) == 0xC0) {
            need = 1;
            value = c & 0x1F;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            need = 2;
            value = c & 0x0F;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            need = 3;
            value = c & 0x07;
            minimum = 0x10000;
        } else {
            ok = false;
            break;
        }
        if (static_cast<std::size_t>(end - p) <= need) {
            ok = false;
            break;
        }
        for (unsigned i = 1; i <= need; ++i) {
            const unsigned next = p[i];
            if ((next & 0xC0) != 0x80)
                ok = false;
            value = (value << 6) | (next & 0x3F);
        }
        if (!ok || value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
            ok = false;
            break;
        }
        *w++ = static_cast<wchar_t>(value);
        p += need + 1;
    }
    out.resize(static_cast<std::size_t>(w - out.data()));
    return ok;
}

} // namespace korr::xml
