#include "line_reader.hpp"

#include <algorithm>
#include <cstring>
#include <new>

namespace reactance::cli {
namespace {
constexpr std::size_t kChunk = 64 * 1024;

// An uninitialised buffer (what make_unique_for_overwrite gives, which libc++
// before version 16 lacks).
std::unique_ptr<char[]> NewBuffer(std::size_t size) {
  return std::unique_ptr<char[]>(new char[size]);
}
}  // namespace

LineReader::LineReader(std::istream& in, std::size_t max_line, std::ostream& flush,
                       const volatile std::sig_atomic_t* stop)
    : in_(in),
      flush_(flush),
      max_line_(max_line),
      stop_(stop),
      buffer_(NewBuffer(kChunk)),
      capacity_(kChunk) {}

std::size_t LineReader::Fill(char* to, std::size_t room) {
  if (at_end_) return 0;
  std::streambuf* source = in_.rdbuf();
  std::streamsize available = source ? source->in_avail() : -1;
  if (available <= 0) {
    flush_.flush();
    try {
      if (!source || std::istream::traits_type::eq_int_type(source->sgetc(),
                                                            std::istream::traits_type::eof())) {
        at_end_ = true;
        return 0;
      }
    } catch (...) {
      at_end_ = failed_ = true;
      return 0;
    }
    available = std::max<std::streamsize>(source->in_avail(), 1);
  }
  const auto got = source->sgetn(to, std::min(available, static_cast<std::streamsize>(room)));
  if (got <= 0) at_end_ = true;
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

LineReader::Result LineReader::Next(std::string_view& line) {
  for (;;) {
    if (stop_ && *stop_) return Result::kEnd;
    if (begin_ != end_) {
      // Only the bytes not yet searched: a long line arrives in many pieces.
      const char* start = buffer_.get() + begin_;
      const std::size_t from = std::max(scanned_, begin_);
      if (const void* feed = std::memchr(buffer_.get() + from, '\n', end_ - from)) {
        const auto length = static_cast<std::size_t>(static_cast<const char*>(feed) - start);
        begin_ += length + 1;
        scanned_ = begin_;
        if (length > max_line_) return Result::kTooLong;
        line = std::string_view(start, length);
        return Result::kLine;
      }
      scanned_ = end_;
      if (end_ - begin_ > max_line_) {
        begin_ = end_ = scanned_ = 0;
        return SkipRestOfLine(Result::kTooLong);
      }
    }
    if (at_end_) {
      if (begin_ == end_) return Result::kEnd;
      line = std::string_view(buffer_.get() + begin_, end_ - begin_);
      begin_ = end_;
      return Result::kLine;  // the last line, without its line feed
    }
    // Keep the unfinished line at the front and make room for the longest
    // allowed one plus its line feed, one chunk at a time.
    if (begin_ != 0) {
      std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
      end_ -= begin_;
      scanned_ -= begin_;
      begin_ = 0;
    }
    if (capacity_ - end_ < kChunk && capacity_ <= max_line_) {
      const std::size_t wanted = std::min(std::max(capacity_ * 2, kChunk), max_line_ + kChunk) + 1;
      try {
        auto bigger = NewBuffer(wanted);
        std::memcpy(bigger.get(), buffer_.get(), end_);
        buffer_ = std::move(bigger);
        capacity_ = wanted;
      } catch (const std::bad_alloc&) {
        begin_ = end_ = scanned_ = 0;
        return SkipRestOfLine(Result::kNoMemory);
      }
    }
    end_ += Fill(buffer_.get() + end_, capacity_ - end_);
  }
}

// Reads on into the buffer's own room until the line feed that ends the
// dropped line, and keeps what follows it.
LineReader::Result LineReader::SkipRestOfLine(Result why) {
  for (;;) {
    end_ = Fill(buffer_.get(), capacity_);
    if (end_ == 0) return why;
    if (const void* feed = std::memchr(buffer_.get(), '\n', end_)) {
      begin_ = scanned_ =
          static_cast<std::size_t>(static_cast<const char*>(feed) - buffer_.get()) + 1;
      return why;
    }
    end_ = 0;
  }
}

}  // namespace reactance::cli
