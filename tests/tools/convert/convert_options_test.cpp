// The table of tessavane-convert's options: each name means one option, every
// way of giving an option stores the same, and --help shows every option in
// a form help2man turns into one entry of the manual page.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <sstream>

#include "tools/convert/convert_arguments.h"
#include "tools/convert/convert_options.h"
#include "tools/convert/parsed_arguments.h"

using namespace convert_cli;

namespace {

// A value each option that takes one accepts, different from the base's.
const std::map<std::string, std::string> kSampleValues = {
    {"--output", "out"},     {"--files-from", "list"}, {"--shard", "2/3"},        {"--jobs", "3"},
    {"--report", "r.jsonl"}, {"--max-pixels", "1000"}, {"--memory-budget", "64"}, {"--exclude", "*.psb"},
};

// Arguments every option is added after, so that the options which need
// another (--keep-folders, --null) are accepted too.
const std::vector<std::string> kBase = {"-o", "base", "--files-from", "base-list", "a.psd"};

// Every way of giving `option` with `value`: short and long, the value
// attached and apart.
std::vector<std::vector<std::string>> formsOf(const ConvertOption& option, const std::string& value) {
  std::vector<std::vector<std::string>> forms;
  if (!option.shortName.empty())
    forms.push_back(option.takesValue() ? std::vector<std::string>{option.shortName + value}
                                        : std::vector<std::string>{option.shortName});
  if (!option.longName.empty())
    forms.push_back(option.takesValue() ? std::vector<std::string>{option.longName + "=" + value}
                                        : std::vector<std::string>{option.longName});
  if (option.takesValue())
    for (const std::string& name : {option.shortName, option.longName})
      if (!name.empty()) forms.push_back({name, value});
  return forms;
}

std::string withSingleSpaces(const std::string& text) {
  std::istringstream words(text);
  std::string result, word;
  while (words >> word) result += (result.empty() ? "" : " ") + word;
  return result;
}

}  // namespace

TEST(ConvertOptions, EachNameMeansOneOptionAndEveryFormStoresTheSame) {
  std::set<std::string> names;
  const ConvertArguments base = parseConvertArguments(kBase).arguments;
  std::vector<std::pair<std::string, ConvertArguments>> stored;  // each option's result
  for (const ConvertOption& option : convertOptions()) {
    const std::string label = option.longName.empty() ? option.shortName : option.longName;
    ASSERT_FALSE(label.empty()) << "an option without a name";
    for (const std::string& name : {option.shortName, option.longName}) {
      if (!name.empty()) {
        EXPECT_TRUE(names.insert(name).second) << name << " names two options";
      }
    }
    if (!option.shortName.empty()) {
      EXPECT_EQ(option.shortName.size(), 2u) << option.shortName;
    }
    if (!option.longName.empty()) {
      EXPECT_EQ(option.longName.rfind("--", 0), 0u) << option.longName;
    }

    std::string value;
    if (option.takesValue()) {
      const auto sample = kSampleValues.find(label);
      ASSERT_NE(sample, kSampleValues.end()) << "no sample value for " << label;
      value = sample->second;
    }
    std::optional<ConvertArguments> first;
    for (const std::vector<std::string>& form : formsOf(option, value)) {
      std::vector<std::string> args = kBase;
      args.insert(args.end(), form.begin(), form.end());
      const ParsedArguments parsed = parseConvertArguments(args);
      ASSERT_EQ(parsed.error, "") << ::testing::PrintToString(form);
      if (!first) first = parsed.arguments;
      EXPECT_TRUE(parsed.arguments == *first) << ::testing::PrintToString(form) << " differs from another form";
    }
    ASSERT_TRUE(first.has_value()) << label;
    EXPECT_FALSE(*first == base) << label << " stores nothing";
    for (const auto& [other, arguments] : stored) EXPECT_FALSE(*first == arguments) << label << " stores as " << other;
    stored.emplace_back(label, *first);
  }
}

TEST(ConvertUsage, ShowsEveryOptionAsOneEntryOfTheManualPage) {
  const std::string usage = convertUsage();
  std::vector<std::string> lines;
  std::istringstream in(usage);
  for (std::string line; std::getline(in, line);) {
    EXPECT_LE(line.size(), 79u) << "wider than a terminal: " << line;
    lines.push_back(line);
  }
  const std::string flowing = withSingleSpaces(usage);

  const auto shows = [&](const std::string& names, const std::string& description) {
    // help2man ends an option's names at two spaces, or at the line's end
    // when the description starts on the next, indented line.
    bool found = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(names, 0) != 0) continue;
      const std::string rest = lines[i].substr(names.size());
      const bool besideTheNames = rest.rfind("  ", 0) == 0 && rest.find_first_not_of(' ') != std::string::npos;
      const size_t nextText = i + 1 < lines.size() ? lines[i + 1].find_first_not_of(' ') : std::string::npos;
      const bool onTheNextLine =
          rest.empty() && nextText != std::string::npos && nextText >= 4 && lines[i + 1][nextText] != '-';
      EXPECT_TRUE(besideTheNames || onTheNextLine) << "help2man misreads: " << lines[i];
      found = true;
    }
    EXPECT_TRUE(found) << names << " is not shown";
    EXPECT_NE(flowing.find(withSingleSpaces(description)), std::string::npos) << description;
  };
  for (const ConvertOption& option : convertOptions()) {
    std::string names = option.shortName.empty() ? "      " : "  " + option.shortName;
    if (!option.shortName.empty() && !option.longName.empty()) names += ", ";
    names += option.longName;
    if (option.takesValue()) names += " " + option.valueName;
    std::string description = option.help;
    if (!option.defaultText.empty()) description += " (default: " + option.defaultText + ")";
    shows(names, description);
  }
  shows(std::string("  ") + kEndOfOptions, "treat every later argument as a path");
}
