#pragma once
// Where the tests find the document corpus (real documents saved by the
// editor, listed in manifest.tsv) and what they do when it is missing.
//
// The folder is TESSAVANE_CORPUS_DIR from the environment when that is set,
// else the one the build was configured with (the CMake cache variable of the
// same name). A clone without the corpus skips the cases that need it, with a
// message saying how to point the tests at it. With TESSAVANE_REQUIRE_CORPUS
// set (CI sets it), a missing corpus fails those cases instead, so it is never
// skipped unnoticed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testsupport {

inline std::string corpusDir() {
  const char* fromEnvironment = std::getenv("TESSAVANE_CORPUS_DIR");
  if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
  return TESSAVANE_CORPUS_DIR;
}

// A file below the corpus's files/ folder.
inline std::string corpusFile(const std::string& nameBelowFiles) { return corpusDir() + "/files/" + nameBelowFiles; }

inline bool corpusPresent() {
  std::error_code error;
  return std::filesystem::is_regular_file(corpusDir() + "/manifest.tsv", error);
}

inline bool corpusRequired() {
  const char* value = std::getenv("TESSAVANE_REQUIRE_CORPUS");
  return value != nullptr && *value != '\0' && std::string(value) != "0";
}

inline std::string corpusMissingMessage() {
  return "the document corpus is not at " + corpusDir() +
         " (no manifest.tsv there); set TESSAVANE_CORPUS_DIR, in the environment or the CMake cache, "
         "to a psd-corpus folder to run these cases (see README.md)";
}

}  // namespace testsupport

// Ends the calling test when the corpus is absent: skipped, or failed when
// TESSAVANE_REQUIRE_CORPUS is set. For test bodies and void helpers.
#define TESSAVANE_NEEDS_CORPUS()                                                            \
  do {                                                                                      \
    if (!::testsupport::corpusPresent()) {                                                  \
      if (::testsupport::corpusRequired()) FAIL() << ::testsupport::corpusMissingMessage(); \
      GTEST_SKIP() << ::testsupport::corpusMissingMessage();                                \
    }                                                                                       \
  } while (false)

// For a parameterised suite whose cases come from the corpus: without the
// corpus it has no cases (which gtest would report as a failure), so this
// allows that and adds one case that skips, or fails, with the message.
#define TESSAVANE_CORPUS_SUITE(Suite)                   \
  GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Suite); \
  TEST(Suite##Corpus, IsPresent) { TESSAVANE_NEEDS_CORPUS(); }
