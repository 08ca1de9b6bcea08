#include "core/demo/demomessagewriter.h"

namespace krellix::demo {

void DemoMessageWriter::string(QByteArrayView text)
{
    for (char c : text)
        byte(uchar(c));
    byte(0);
}

QByteArray DemoMessageWriter::finish()
{
    // Whole bytes of the pending bits, then the byte the engine counts past the last bit.
    while (pendingBits_ > 0) {
        bytes_.append(char(pending_));
        pending_ >>= 8;
        pendingBits_ -= 8;
    }
    if (pendingBits_ == 0)
        bytes_.append('\0');
    pendingBits_ = 0;
    pending_ = 0;
    QByteArray message;
    message.swap(bytes_);
    return message;
}

} // namespace krellix::demo
