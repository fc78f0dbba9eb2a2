// TextStream: a buffered line reader over any stream.
#include "kit/core/text_stream.h"

#include <algorithm>

namespace kit {

// Hands out a stream's bytes as lines by way of a buffer of at least 16 bytes. ReadLine looks
// ahead through Peek, which calls Fill, and Fill reads the source only when the bytes between
// next_ and length_ are used up. Once ended_ is set the source is not read again, but bytes
// already buffered are still delivered.
TextStream::TextStream(Stream& source, std::size_t bufferSize)
    : source_(source), buffer_(std::max<std::size_t>(bufferSize, 16)) {}

bool TextStream::Fill() {
    if (next_ < length_) return true;
    next_ = length_ = 0;
    if (ended_) return false;
    // Read what is left, at most a buffer's worth; a short read is the end of the data.
    const std::int64_t remaining = source_.Ok() ? source_.Remaining() : 0;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, std::int64_t(buffer_.size())));
    if (want == 0) {
        ended_ = true;
        if (!source_.Ok() && source_.Status != StreamReadError) error_ = source_.Status;
        return false;
    }
    const std::int64_t before = source_.GetPos();
    source_.Read(buffer_.data(), want);
    // The change of position tells how many bytes arrived, so those of a short read are kept.
    const std::int64_t got = source_.GetPos() - before;
    length_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (!source_.Ok()) {
        ended_ = true;
        if (source_.Status != StreamReadError) error_ = source_.Status;
    }
    return length_ > 0;
}

int TextStream::Peek() {
    if (!Fill()) return -1;
    return static_cast<unsigned char>(buffer_[next_]);
}

bool TextStream::AtEnd() {
    return Peek() < 0;
}

bool TextStream::ReadLine(std::string& line, std::size_t max) {
    line.clear();
    for (;;) {
        const int c = Peek();
        // Also true with no data left at all, so callers need AtEnd to tell an empty line from the
        // end.
        if (c < 0) return true;
        if (c == '\n') {
            ++next_;
            return true;
        }
        if (c == '\r') {
            ++next_;
            // Peek may refill the buffer here, so a CR LF pair split between two buffers still
            // ends just one line.
            if (Peek() == '\n') ++next_;
            return true;
        }
        // Tested after the line ends, so a line of exactly max bytes still counts as complete.
        if (line.size() >= max) return false;
        // Take a run of ordinary bytes at once.
        std::size_t end = next_;
        const std::size_t room = max - line.size();
        while (end < length_ && end - next_ < room && buffer_[end] != '\n' && buffer_[end] != '\r')
            ++end;
        line.append(buffer_.data() + next_, end - next_);
        next_ = end;
    }
}

} // namespace kit
