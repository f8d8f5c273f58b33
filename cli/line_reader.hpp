// The lines of --batch, each at most a set number of bytes. A longer line is
// passed over as it streams by, never held whole in memory.
#pragma once

#include <csignal>
#include <cstddef>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

namespace reactance::cli {

class LineReader {
 public:
  enum class Result { kLine, kTooLong, kNoMemory, kEnd };

  // `flush` is flushed whenever reading would wait for more input, so that a
  // program on the other end of a pipe gets each answer before it must send
  // its next request. Once `*stop` is set (it may be null), the input ends
  // where it stands: an unfinished line is dropped, not taken for a last line.
  LineReader(std::istream& in, std::size_t max_line, std::ostream& flush,
             const volatile std::sig_atomic_t* stop = nullptr);

  // The next line without its line feed; valid until the next call. kTooLong
  // and kNoMemory stand for a line that was read past and dropped.
  Result Next(std::string_view& line);
  // Whether reading stopped on an error rather than at the end of the input.
  bool Failed() const noexcept { return failed_; }

 private:
  std::size_t Fill(char* to, std::size_t room);
  Result SkipRestOfLine(Result why);

  std::istream& in_;
  std::ostream& flush_;
  std::size_t max_line_;
  const volatile std::sig_atomic_t* stop_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_ = 0, begin_ = 0, end_ = 0;
  std::size_t scanned_ = 0;  // where the search for the next line feed goes on
  bool at_end_ = false, failed_ = false;
};

}  // namespace reactance::cli
