#include "core/demo/colourcodes.h"

namespace krellix::demo {

QString colourless(QStringView text)
{
    QString plain;
    plain.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The game's rule: a caret followed by anything but another caret picks a colour.
        if (text[i] == u'^' && i + 1 < text.size() && text[i + 1] != u'^') {
            ++i;
            continue;
        }
        plain += text[i];
    }
    return plain;
}

} // namespace krellix::demo
