/*
 * Appends each text to the shared buffer; a replaced text's bytes stay there unused.
 */
#include "core/demo/configstrings.h"

namespace krellix::demo {

void ConfigStrings::set(int index, QByteArrayView text)
{
    places_[index] = {qint32(text_.size()), qint32(text.size())};
    text_.insert(text_.end(), text.begin(), text.end());
}

} // namespace krellix::demo
