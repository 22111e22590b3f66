#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

// Appends field with backslash, TAB, CR, LF and NUL written as \\, \t, \r, \n and \0.
void AppendEscapedField(std::string& out, std::string_view field);

// Appends one --rows line: escaped label, TAB, escaped display text, LF.
void AppendRowLine(std::string& out, std::string_view label, std::string_view display);

// Text bound for a stream, gathered in one large buffer and written in big blocks.
class BufferedOutput {
  public:
    explicit BufferedOutput(std::FILE* stream) : stream_(stream) { buffer_.reserve(kBlock * 2); }
    ~BufferedOutput() { Flush(); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    std::string& Buffer() { return buffer_; }
    void FlushIfFull() {
        if (buffer_.size() >= kBlock) Flush();
    }
    // Hands everything to the stream and flushes it; false once any write has failed.
    bool Flush();

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::FILE* stream_;
    std::string buffer_;
    bool failed_ = false;
};
