#include "gui/graphics/svg/SvgPathTokenizer.h"

#include "gui/graphics/svg/SvgException.h"

namespace agg::svg {

void path_tokenizer::set_path_str(std::string_view text)
{
    text_ = text;
    pos_ = 0;
    last_command_ = 'l';
    last_number_ = 0.0;
    last_was_number_ = false;
}

bool path_tokenizer::next()
{
    throw exception("path_tokenizer: not implemented");
}

double path_tokenizer::next(char)
{
    throw exception("path_tokenizer: not implemented");
}

} // namespace agg::svg
