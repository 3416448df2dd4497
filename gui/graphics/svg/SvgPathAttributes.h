#pragma once
// The drawing attributes of one SVG path, as the reader collects them while
// it walks the element tree: one record per open element level on the
// attribute stack, and one per finished path in the path list (with the index
// of its first vertex in the shared vertex storage). A fresh record fills
// with opaque black using the even-odd rule and draws no stroke.
#include <agg2/agg_color_rgba.h>
#include <agg2/agg_math_stroke.h>
#include <agg2/agg_trans_affine.h>

#include <cstddef>
#include <string_view>

namespace agg::svg {

struct path_attributes
{
    // Longest gradient reference kept; a longer one is cut to this length.
    static constexpr std::size_t max_gradient_id = 63;

    unsigned index = 0;
    rgba8 fill_color{0, 0, 0, 255};
    rgba8 stroke_color{0, 0, 0, 255};
    double opacity = 1.0;
    bool fill_flag = true;
    bool stroke_flag = false;
    bool even_odd_flag = true;
    line_join_e line_join = miter_join;
    line_cap_e line_cap = butt_cap;
    double miter_limit = 4.0;
    double stroke_width = 1.0;
    trans_affine transform;
    char stroke_gradient_id[max_gradient_id + 1] = {};
    char fill_gradient_id[max_gradient_id + 1] = {};

    path_attributes() = default;
    // A copy of `attr` for the path that starts at vertex `idx`.
    path_attributes(const path_attributes& attr, unsigned idx) : path_attributes(attr)
    {
        index = idx;
    }

    bool has_fill_gradient() const { return fill_gradient_id[0] != 0; }
    bool has_stroke_gradient() const { return stroke_gradient_id[0] != 0; }
    std::string_view fill_gradient() const { return fill_gradient_id; }
    std::string_view stroke_gradient() const { return stroke_gradient_id; }
    // Stores `id` (its first max_gradient_id characters); empty clears it.
    void set_fill_gradient(std::string_view id) { copy_id(fill_gradient_id, id); }
    void set_stroke_gradient(std::string_view id) { copy_id(stroke_gradient_id, id); }

private:
    static void copy_id(char* target, std::string_view id)
    {
        const std::size_t n = id.size() < max_gradient_id ? id.size() : max_gradient_id;
        for (std::size_t i = 0; i < n; ++i)
            target[i] = id[i];
        target[n] = 0;
    }
};

} // namespace agg::svg
