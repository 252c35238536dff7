#pragma once
// The server's input, one request per line, read with the line limit
// enforced while reading: a peer that sends an endless line without a
// newline costs at most the limit in memory, and the server answers once the
// line ends (or the input closes) that the request was too long.
#include <cstddef>
#include <string>

namespace engine_server {

class RequestLines {
 public:
  enum class Status { Line, TooLong, End };

  // Reads from `fd` (not owned). Lines longer than `maxBytes` (newline not
  // counted) are skipped and reported as TooLong.
  RequestLines(int fd, size_t maxBytes);

  // The next line, without its newline, in `line` (Status::Line); or
  // TooLong; or End when the input has closed or failed. A last line
  // without a newline still counts.
  Status next(std::string& line);

 private:
  bool fill();

  int fd_;
  size_t maxBytes_;
  std::string pending_;  // read but not yet handed out
  bool ended_ = false;
};

}  // namespace engine_server
