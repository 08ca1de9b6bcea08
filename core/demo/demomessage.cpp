#include "core/demo/demomessage.h"

#include "core/demo/demoprotocol.h"

#include <array>

namespace krellix::demo {

QByteArray DemoMessage::string(int capacity)
{
    std::array<char, demo::BigStringChars> text;
    const int kept = qMin<int>(capacity, text.size()) - 1;
    int length = 0;
    for (int c = byte(); c != 0; c = byte()) {
        if (length < kept)
            text[length++] = char(c);
    }
    return broken_ ? QByteArray() : QByteArray(text.data(), length);
}

void DemoMessage::skipString()
{
    while (byte() != 0) {
    }
}

} // namespace krellix::demo
