#pragma once
// The machine-readable report of --report: one JSON object a line (JSON
// Lines) for each document, so the reports of a run's shards concatenate into
// one and a report cut short by a killed job keeps every finished line.
#include <cstdio>
#include <memory>
#include <string>

#include "engine/io/protected_inputs.h"
#include "tools/convert/document_record.h"

namespace convert_cli {

// The record as one line of JSON, without the line end. Names that are not
// valid UTF-8 are written with the bad bytes replaced (U+FFFD), so the line
// is always valid JSON. Facts of a document that was never opened are null.
std::string reportLine(const DocumentRecord& record);

class ReportFile {
 public:
  // Puts a new, empty file at `path` (through a temporary name renamed into
  // place, so another name of the file that was there keeps its contents),
  // refusing a document the process protects (protected_inputs.h), and
  // protects the report in turn for as long as it is open. Throws
  // std::runtime_error with a message for the user when it cannot.
  explicit ReportFile(const std::string& path);

  // Appends the record's line and hands it to the system at once. Not
  // thread-safe: the caller serialises the calls.
  void write(const DocumentRecord& record);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::string path_;
  engine::ProtectedInput protected_;
  std::unique_ptr<std::FILE, Closer> file_;
};

}  // namespace convert_cli
