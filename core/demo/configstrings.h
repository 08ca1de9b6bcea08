#pragma once

#include "core/demo/demoprotocol.h"

#include <QByteArrayView>

#include <vector>

namespace krellix::demo {

// The config strings of a game state as the engine's client holds them: every text in one
// buffer.
class ConfigStrings
{
public:
    // `expected`: about how many bytes of text will be set, so that the buffer seldom grows.
    explicit ConfigStrings(qsizetype expected) : places_(MaxConfigStrings)
    {
        text_.reserve(std::size_t(expected));
    }

    // The text of config string `index`; empty when the game state does not set it.
    QByteArrayView operator[](int index) const
    {
        const Place place = places_[index];
        return QByteArrayView(text_.data() + place.start, place.length);
    }

    // Sets config string `index`, which must lie below MaxConfigStrings; a later text replaces
    // an earlier one.
    void set(int index, QByteArrayView text);

private:
    struct Place
    {
        qint32 start = 0;
        qint32 length = 0;
    };

    std::vector<Place> places_; // by index
    std::vector<char> text_;
};

} // namespace krellix::demo
