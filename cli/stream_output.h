#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "output_file.h"

// Text bound for a stream, gathered in one large buffer and written in big blocks.
class BufferedOutput : public Output {
  public:
    explicit BufferedOutput(std::FILE* stream) : stream_(stream) { buffer_.reserve(kBlock * 2); }
    ~BufferedOutput() override { Flush(); }
    BufferedOutput(const BufferedOutput&) = delete;
    BufferedOutput& operator=(const BufferedOutput&) = delete;

    void Write(std::string_view bytes) override {
        buffer_.append(bytes);
        if (buffer_.size() >= kBlock) Flush();
    }
    std::string& Buffer() { return buffer_; }
    // Hands everything to the stream and flushes it; false once any write has failed.
    bool Flush();

  private:
    static constexpr std::size_t kBlock = std::size_t{1} << 20;
    std::FILE* stream_;
    std::string buffer_;
    bool failed_ = false;
};
