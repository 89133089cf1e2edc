// The stream form of the queue's events.
#include "AudioModulesFrame/framework/AM_MidiEvent.h"

void AM_MidiEvent::write(AM_ByteStream& stream) const
{
    // read takes the words back in this same order, so the two must change together.
    stream.writeWord(kStreamTag);
    stream.writeWord(type);
    stream.writeWord(id);
    stream.writeFloat(field1);
    stream.writeFloat(field2);
    stream.writeWord(timestamp);
}

bool AM_MidiEvent::read(AM_ByteStream& stream)
{
    uint32_t tag = 0;
    if (!stream.readWord(tag) || tag != kStreamTag)
        return false;
    // Filled apart from this event, so that a stream that ends after id, say, has not half
    // overwritten it.
    AM_MidiEvent in;
    if (!stream.readWord(in.type) || !stream.readWord(in.id) || !stream.readFloat(in.field1) ||
        !stream.readFloat(in.field2) || !stream.readWord(in.timestamp))
        return false;
    assign(in);
    return true;
}
