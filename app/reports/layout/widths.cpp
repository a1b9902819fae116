/*
 * Divides a width among entries side by side, such as table columns. Fixed and content entries are
 * served first, in order, and what they leave goes to the flex entries in one of three ways:
 * required widths scaled down, required widths topped up towards the preferred ones, or shares
 * with the preferred widths as a floor. Gaps are taken off beforehand and are not part of the
 * widths returned.
 */
#include "app/reports/layout/widths.h"

#include <algorithm>

namespace reports::layout {

std::vector<double> resolveWidths(const std::vector<Width>& widths, double available, double gap,
                                  const std::function<double(std::size_t)>& contentWidth,
                                  const std::function<MinimumWidth(std::size_t)>& minimumWidth)
{
    std::vector<double> resolved(widths.size(), 0);
    // The empty case is tested because size() - 1 would wrap around for an unsigned 0.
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
        // Earlier entries win: fixed widths of 70 and 50 in 100 without gaps become 70 and 30, and
        // a third would get 0.
        resolved[i] = std::min(resolved[i], std::max(0.0, left));
        left -= resolved[i];
    }
    left = std::max(0.0, left);
    std::vector<MinimumWidth> minimum(widths.size());
    MinimumWidth minimums;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i].kind == Width::Kind::flex && minimumWidth) {
            minimum[i] = minimumWidth(i);
            // Keeps the difference used for topping up below from being negative.
            minimum[i].preferred = std::max(minimum[i].preferred, minimum[i].required);
            minimums.required += minimum[i].required;
            minimums.preferred += minimum[i].preferred;
        }
    }
    if (minimums.preferred > left) {
        if (minimums.required > left) {
            // Required widths of 60 and 40 with 50 left become 30 and 20.
            for (std::size_t i = 0; i < widths.size(); ++i) {
                if (widths[i].kind == Width::Kind::flex)
                    resolved[i] = minimum[i].required * left / minimums.required;
            }
            return resolved;
        }
        // Every entry gets its required width; what is left goes to the entries that need the
        // least more for their preferred one first, so the fewest words break.
        std::vector<std::size_t> order;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i].kind == Width::Kind::flex) {
                resolved[i] = minimum[i].required;
                order.push_back(i);
            }
        }
        const auto more = [&minimum](std::size_t i) { return minimum[i].preferred - minimum[i].required; };
        std::stable_sort(order.begin(), order.end(), [&more](std::size_t a, std::size_t b) { return more(a) < more(b); });
        // With required widths of 20 and 20, preferred ones of 30 and 60 and 60 left, the rest is
        // 20: the first takes 10 and has its preferred width, the second gets the other 10, and
        // both end at 30.
        double rest = left - minimums.required;
        for (const std::size_t i : order) {
            const double given = std::min(more(i), rest);
            resolved[i] += given;
            rest -= given;
        }
        return resolved;
    }
    // Shares of what is left; an entry whose share is below its minimum is held at the minimum
    // and the others share again, until every share is at least its minimum.
    std::vector<bool> held(widths.size(), false);
    // With 100 left, equal shares and preferred widths of 70 and 10, both start at 50; the first
    // is held at 70 and the second then gets the remaining 30. Each repeat follows at least one
    // new hold, so the loop ends.
    for (bool again = true; again;) {
        again = false;
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i].kind == Width::Kind::flex && !held[i] && shares > 0)
                resolved[i] = left * widths[i].value / shares;
        }
        for (std::size_t i = 0; i < widths.size(); ++i) {
            if (widths[i].kind == Width::Kind::flex && !held[i] && resolved[i] < minimum[i].preferred) {
                held[i] = true;
                resolved[i] = minimum[i].preferred;
                left -= minimum[i].preferred;
                shares -= widths[i].value;
                again = true;
            }
        }
    }
    return resolved;
}

} // namespace reports::layout
