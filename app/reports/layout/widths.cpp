#include "app/reports/layout/widths.h"

#include <algorithm>

namespace reports::layout {

std::vector<double> resolveWidths(const std::vector<Width>& widths, double available, double gap,
                                  const std::function<double(std::size_t)>& contentWidth)
{
    std::vector<double> resolved(widths.size(), 0);
    double left = available - gap * double(widths.empty() ? 0 : widths.size() - 1);
    double shares = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        switch (widths[i].kind) {
        case Width::Kind::fixed:
            resolved[i] = widths[i].value;
            break;
        case Width::Kind::content:
            resolved[i] = contentWidth(i);
            break;
        case Width::Kind::flex:
            shares += widths[i].value;
            continue;
        }
        resolved[i] = std::min(resolved[i], std::max(0.0, left));
        left -= resolved[i];
    }
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i].kind == Width::Kind::flex && shares > 0)
            resolved[i] = std::max(0.0, left) * widths[i].value / shares;
    }
    return resolved;
}

} // namespace reports::layout
