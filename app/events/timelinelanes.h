#pragma once

#include <QList>

namespace krellix {

// A stretch across the timeline, in pixels: from `left` to `right`, both drawn.
struct PixelSpan
{
    int left = 0;
    int right = 0;
};

// The lane each span is drawn in, so that spans closer than `gap` pixels never share one: the
// first lane free at its left end, by their left ends. Past `lanes` lanes a span goes into the
// one that came free first, over the span there.
QList<int> stackLanes(const QList<PixelSpan>& spans, int gap, int lanes);

} // namespace krellix
