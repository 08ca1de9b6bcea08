/*
 * Lays out a recording in memory: both functions only add to the end of the caller's array, so the
 * order of the calls is the order in the recording.
 */
#include "core/demo/demorecordwriter.h"

#include <QtEndian>

namespace krellix::demo {

namespace {

void appendWord(QByteArray& recording, qint32 word)
{
    // Goes through a byte buffer so that the order of the bytes does not depend on the host's.
    char bytes[4];
    qToLittleEndian(word, bytes);
    recording.append(bytes, 4);
}

} // namespace

void appendRecord(QByteArray& recording, qint32 sequence, QByteArrayView message)
{
    appendWord(recording, sequence);
    appendWord(recording, qint32(message.size()));
    recording.append(message);
}

void appendEndMarker(QByteArray& recording)
{
    appendWord(recording, -1);
    appendWord(recording, -1);
}

} // namespace krellix::demo
