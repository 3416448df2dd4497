#include "app/dashboard/controls/LabelPlaceholderParser.h"

#include <boost/spirit/include/qi.hpp>

namespace txcore {

namespace {

namespace qi = boost::spirit::qi;
namespace wide = boost::spirit::standard_wide;

using Iterator = const wchar_t*;
using Range = boost::iterator_range<Iterator>;

// A name's run that ends without its "]" (at the end of the text, or at a
// character a name cannot hold) ends every later run that starts before
// that point as well: once one "$[" is known to stay open, the "$[" before
// that point are refused at once instead of running to it again, so that a
// text of many unclosed "$[" costs time in proportion to its length.
struct Unclosed
{
    Iterator last;
    Iterator openUntil = nullptr;

    void noteRun(const Range& run)
    {
        if (run.end() == last || *run.end() != L']')
            openUntil = run.end();
    }
    bool refuses(Iterator at) const { return openUntil && at < openUntil; }
};

// The opening "$[": refused inside a run known to stay open.
struct OnOpen
{
    Unclosed* unclosed;
    template <class Context>
    void operator()(const Range& range, Context&, bool& pass) const
    {
        if (unclosed->refuses(range.begin()))
            pass = false;
    }
};

// The references of a text: "$$" | "$[" name "]" | any character, as often
// as they come.
class ReferenceGrammar : public qi::grammar<Iterator>
{
public:
    ReferenceGrammar(Iterator start, Iterator last, std::vector<LabelReference>& out)
        : ReferenceGrammar::base_type(text), start_(start), out_(out), unclosed_{last}
    {
        escape = qi::lit(L"$$");
        reference = qi::raw[qi::raw[qi::lit(L"$[")][onOpen] >>
                            qi::raw[*(wide::char_ - L']')][onName] >> qi::lit(L']')][onReference];
        item = escape | reference | wide::char_;
        text = qi::omit[*wide::space] >> *item;
    }

private:
    // The name is reported before its reference: kept until the reference
    // is confirmed (a "$[" without "]" reports a name and no reference).
    struct OnName
    {
        ReferenceGrammar* grammar;
        template <class Context>
        void operator()(const Range& range, Context&, bool&) const
        {
            grammar->nameBegin_ = std::size_t(range.begin() - grammar->start_);
            grammar->nameEnd_ = std::size_t(range.end() - grammar->start_);
            grammar->unclosed_.noteRun(range);
        }
    };
    struct OnReference
    {
        ReferenceGrammar* grammar;
        template <class Context>
        void operator()(const Range& range, Context&, bool&) const
        {
            grammar->out_.push_back({std::size_t(range.begin() - grammar->start_),
                                     std::size_t(range.end() - grammar->start_),
                                     grammar->nameBegin_, grammar->nameEnd_});
        }
    };

    qi::rule<Iterator> escape, reference, item, text;
    Iterator start_;
    std::vector<LabelReference>& out_;
    std::size_t nameBegin_ = 0;
    std::size_t nameEnd_ = 0;
    Unclosed unclosed_;
    OnOpen onOpen{&unclosed_};
    OnName onName{this};
    OnReference onReference{this};
};

// The label view's scan: "$$" | "$[" name "]" | a character below 128, as
// often as they come; a character of 128 or above that none takes ends it.
class PlaceholderGrammar : public qi::grammar<Iterator>
{
public:
    PlaceholderGrammar(Iterator start, Iterator last, StringMacroParserDelegate& delegate)
        : PlaceholderGrammar::base_type(text), start_(start), delegate_(delegate), unclosed_{last}
    {
        const auto plain = wide::char_(L'\0', L'\x7f');
        escape = qi::raw[qi::lit(L"$$")][onEscape];
        macro = qi::raw[qi::raw[qi::lit(L"$[")][onOpen] >> qi::raw[*(plain - L']')][onInner] >>
                        qi::lit(L']')][onOuter];
        item = escape | macro | plain;
        text = *item;
    }

private:
    enum class Report
    {
        Escape,
        Inner,
        Outer,
    };
    struct OnRange
    {
        PlaceholderGrammar* grammar;
        Report report;
        template <class Context>
        void operator()(const Range& range, Context&, bool&) const
        {
            const std::size_t begin = std::size_t(range.begin() - grammar->start_);
            const std::size_t end = std::size_t(range.end() - grammar->start_);
            StringMacroParserDelegate& d = grammar->delegate_;
            switch (report) {
            case Report::Escape:
                d.on_dollar_escape_impl(begin, end);
                break;
            case Report::Inner:
                grammar->unclosed_.noteRun(range);
                d.on_macro_inner_impl(begin, end);
                break;
            case Report::Outer:
                d.on_macro_outer_impl(begin, end);
                break;
            }
        }
    };

    qi::rule<Iterator> escape, macro, item, text;
    Iterator start_;
    StringMacroParserDelegate& delegate_;
    Unclosed unclosed_;
    OnOpen onOpen{&unclosed_};
    OnRange onEscape{this, Report::Escape};
    OnRange onInner{this, Report::Inner};
    OnRange onOuter{this, Report::Outer};
};

} // namespace

std::vector<LabelReference> findLabelReferences(std::wstring_view text)
{
    std::vector<LabelReference> out;
    Iterator first = text.data();
    const Iterator last = text.data() + text.size();
    ReferenceGrammar grammar(first, last, out);
    qi::parse(first, last, grammar);
    return out;
}

std::size_t scanLabelPlaceholders(std::wstring_view text, StringMacroParserDelegate& delegate)
{
    Iterator first = text.data();
    const Iterator start = first;
    const Iterator last = text.data() + text.size();
    PlaceholderGrammar grammar(start, last, delegate);
    qi::parse(first, last, grammar);
    return std::size_t(first - start);
}

void LabelPlaceholderRecorder::on_dollar_escape_impl(std::size_t begin, std::size_t end)
{
    records_.push_back({true, begin, end, end, end});
}

void LabelPlaceholderRecorder::on_macro_inner_impl(std::size_t begin, std::size_t end)
{
    innerBegin_ = begin;
    innerEnd_ = end;
}

void LabelPlaceholderRecorder::on_macro_outer_impl(std::size_t begin, std::size_t end)
{
    records_.push_back({false, begin, end, innerBegin_, innerEnd_});
}

} // namespace txcore
