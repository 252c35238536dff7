// The text of the common error report.
#include "shell/error_report.h"

#include <gtest/gtest.h>

namespace {

TEST(ErrorReport, TextHasTheDescriptionLocationStepAndRequest) {
  const QString text = shell::errorReportText(QStringLiteral("File not found"),
                                              QStringLiteral("in Orvanta2021/08/31.Form1.Form_Load "), 132);
  // The description comes first, then CR LF, then the location followed directly by "at line" and
  // the step, then CR CR before the request. The location text therefore carries its own trailing
  // blank.
  EXPECT_EQ(text, QStringLiteral("File not found\r\nin Orvanta2021/08/31.Form1.Form_Load at line 132\r\r"
                                 "Please email screenshot of this message to support@varnholt.example"));
  // With an empty description, the report still begins with the line break.
  EXPECT_TRUE(shell::errorReportText(QString(), QStringLiteral("in X "), 100)
                  .startsWith(QStringLiteral("\r\nin X at line 100")));
}

}  // namespace
