#pragma once

#include <functional>
#include <vector>

namespace reports::layout {

// How wide a column of a table or a child of a row is: a fixed number of points, a share of
// the width the fixed and content-sized ones leave, or as wide as its content (never more than
// the width there is).
struct Width {
    enum class Kind { fixed, flex, content };
    Kind kind = Kind::flex;
    double value = 1;

    static Width fixed(double points) { return {Kind::fixed, points}; }
    static Width flex(double share) { return {Kind::flex, share}; }
    static Width content() { return {Kind::content, 0}; }
};

// How narrow an entry may be: below required it breaks what must stay whole (an amount, a date,
// a header's word); below preferred it breaks inside a word.
struct MinimumWidth {
    double required = 0;
    double preferred = 0;
};

// The widths in points across available, gap between neighbours. contentWidth(i) gives the
// content width of entry i (asked only of content-sized entries); minimumWidth(i), when given,
// how narrow flexible entry i may be. Flexible entries share what is left by their shares, an
// entry whose share is below its preferred minimum held at that minimum. When the preferred
// minimums do not fit, each entry gets its required minimum and a like part of the rest up to
// its preferred one; when even the required ones do not fit, a like fraction of its required one.
std::vector<double> resolveWidths(const std::vector<Width>& widths, double available, double gap,
                                  const std::function<double(std::size_t)>& contentWidth,
                                  const std::function<MinimumWidth(std::size_t)>& minimumWidth = {});

} // namespace reports::layout
