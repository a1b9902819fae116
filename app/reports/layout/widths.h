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

// The widths in points across available, gap between neighbours. contentWidth(i) gives the
// content width of entry i (asked only of content-sized entries).
std::vector<double> resolveWidths(const std::vector<Width>& widths, double available, double gap,
                                  const std::function<double(std::size_t)>& contentWidth);

} // namespace reports::layout
