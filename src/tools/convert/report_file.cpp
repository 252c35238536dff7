#include "tools/convert/report_file.h"

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace convert_cli {

std::string reportLine(const DocumentRecord& record) {
  nlohmann::ordered_json line;
  line["source"] = record.source;
  line["result"] = record.result.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(record.result);
  line["status"] = statusName(record.status);
  line["reason"] = record.reason.empty() ? nlohmann::ordered_json() : nlohmann::ordered_json(record.reason);
  line["warnings"] = record.warnings;
  const bool known = record.facts.has_value();
  line["width"] = known ? nlohmann::ordered_json(record.facts->width) : nlohmann::ordered_json();
  line["height"] = known ? nlohmann::ordered_json(record.facts->height) : nlohmann::ordered_json();
  line["color_mode"] = known ? nlohmann::ordered_json(record.facts->colorMode) : nlohmann::ordered_json();
  line["depth"] = known ? nlohmann::ordered_json(record.facts->depth) : nlohmann::ordered_json();
  line["composited"] = known ? nlohmann::ordered_json(record.facts->composited) : nlohmann::ordered_json();
  line["seconds"] = record.seconds;
  line["bytes"] = record.bytesWritten;
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

ReportFile::ReportFile(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "w")) {
  if (!file_) throw std::runtime_error("cannot write the report \"" + path + "\": " + std::strerror(errno));
}

void ReportFile::write(const DocumentRecord& record) {
  const std::string line = reportLine(record) + "\n";
  if (std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size() || std::fflush(file_.get()) != 0)
    throw std::runtime_error("cannot write the report \"" + path_ + "\": " + std::strerror(errno));
}

}  // namespace convert_cli
