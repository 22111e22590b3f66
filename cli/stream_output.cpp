/*
 * Writes the gathered text to the stream, empties the buffer and remembers any failure.
 */
#include "stream_output.h"

bool BufferedOutput::Flush() {
    const std::size_t written = std::fwrite(buffer_.data(), 1, buffer_.size(), stream_);
    if (written != buffer_.size()) failed_ = true;
    buffer_.clear();
    if (std::fflush(stream_) != 0) failed_ = true;
    return !failed_;
}
