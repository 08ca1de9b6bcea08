#include "core/demo/deltafields.h"

#include "core/demo/demomessagewriter.h"

#include <cmath>

namespace krellix::demo {

namespace {

void writeFloat(DemoMessageWriter& message, quint32 bits)
{
    constexpr int Bias = 1 << (FloatAsIntegerBits - 1);
    const float value = std::bit_cast<float>(bits);
    // The engine's test: a whole number that the 13 bits hold once biased.
    const bool small = std::isfinite(value) && value == std::trunc(value) &&
                       value >= float(-Bias) && value < float(Bias);
    message.bit(!small);
    if (small)
        message.bits(quint32(int(value) + Bias), FloatAsIntegerBits);
    else
        message.bits(bits, 32);
}

} // namespace

void writeChangedFields(DemoMessageWriter& message, std::span<const quint8> widths,
                        const quint32* from, const quint32* to, int count, DeltaOf of)
{
    for (int field = 0; field < count; ++field) {
        const quint32 value = to[field];
        const bool changed = value != from[field];
        message.bit(changed);
        if (!changed)
            continue;
        const int width = widths[field];
        const bool isFloat = width == 0;
        if (of == DeltaOf::Entity) {
            // As the engine tests it: a float by its value, so that -0 goes as zero too.
            const bool zero = isFloat ? std::bit_cast<float>(value) == 0.0f : value == 0;
            message.bit(!zero);
            if (zero)
                continue;
        }
        if (isFloat)
            writeFloat(message, value);
        else
            message.bits(value, width);
    }
}

} // namespace krellix::demo
