#pragma once

#include <QtGlobal>

namespace krellix {

// Window units: places and sizes are given in twips, and 15 twips make one pixel.
constexpr float TwipsPerPixel = 15.0f;

constexpr int twipsToPixels(float twips)
{
    return qRound(twips / TwipsPerPixel);
}

} // namespace krellix
