// TextStream: lines of text from a stream, through a read buffer of its own. A line ends at
// LF, CR LF or a lone CR; 1Ah is an ordinary byte; a last line without an end is still a line.
#pragma once

#include "kit/core/stream.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kit {

class TextStream {
public:
    // Reads from source (borrowed: it must outlive the text stream).
    explicit TextStream(Stream& source, std::size_t bufferSize = 4096);

    // Nothing more to read: the source is used up (or failed) and the buffer is empty.
    bool AtEnd();
    // The next line, without its end, of at most max bytes. False when the line did not end
    // within max bytes: line then holds the first max bytes and the rest of that line is
    // what the next call reads.
    bool ReadLine(std::string& line, std::size_t max);
    // The source's status once it failed for another reason than its end (0 otherwise).
    int Error() const { return error_; }

private:
    bool Fill();
    // The next byte, or -1 at the end.
    int Peek();

    Stream& source_;
    std::vector<char> buffer_;
    std::size_t next_ = 0, length_ = 0;
    bool ended_ = false;
    int error_ = 0;
};

} // namespace kit
