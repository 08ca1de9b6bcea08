/*
 * Deals spans out to lanes from left to right, remembering for each lane just how far right it is
 * taken, and answers in the order the spans came in.
 */
#include "app/events/timelinelanes.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace krellix {

QList<int> stackLanes(const QList<PixelSpan>& spans, int gap, int lanes)
{
    QList<int> laneOf(spans.size(), 0);
    std::vector<int> order(std::size_t(spans.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return spans[a].left < spans[b].left; });
    // Where each lane is taken up to.
    std::vector<int> takenTo(std::size_t(std::max(1, lanes)), std::numeric_limits<int>::min());
    for (const int span : order) {
        // Strictly less, as both ends are drawn: with a gap of 2 after a right end of 10, the next
        // span may start at 13, leaving 11 and 12 free.
        auto lane = std::find_if(takenTo.begin(), takenTo.end(), [&](int right) {
            return right == std::numeric_limits<int>::min() || right + gap < spans[span].left;
        });
        if (lane == takenTo.end())
            lane = std::min_element(takenTo.begin(), takenTo.end());
        *lane = std::max(*lane, spans[span].right);
        laneOf[span] = int(lane - takenTo.begin());
    }
    return laneOf;
}

} // namespace krellix
