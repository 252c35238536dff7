// The locations the error report names. Users send these texts in, and they
// name the procedures of the window's original form, so each stays exactly
// as it was whatever the code now calls the procedure.
#include "shell/locations.h"
#include "filelist/drop.h"
#include "fsutil/folder_walk.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

TEST(ReportLocations, KeepTheOriginalProcedureNamesByteForByte) {
  const std::pair<QString, const char*> cases[] = {
      {shell::location::kStartup, "in Orvanta2021/08/31.Form1.Form_Load "},
      {shell::location::kHelp, "in Orvanta2021/08/31.Form1.PushButton16_Click "},
      {shell::location::kBrowseOutput, "in Orvanta2021/08/31.Form1.PushButton4_Click "},
      {shell::location::kAddByDialog, "in Orvanta2021/08/31.Form1.PushButton1_Click "},
      {shell::location::kClearList, "in Orvanta2021/08/31.Form1.PushButton5_Click "},
      {shell::location::kAddFolder, "in Orvanta2021/08/31.Form1.PushButton6_Click "},
      {shell::location::kConvert, "in Orvanta2021/08/31.Form1.PushButton7_Click "},
      {shell::location::kLoadSamples, "in Orvanta2021/08/31.Form1.PushButton9_Click "},
      {filelist::kDropLocation, "in Orvanta2021/08/31.Form1.ListView1_OLEDragDrop "},
      {fsutil::kFolderWalkLocation, "in DorranTitle2021/08/31.AddFolder.GetSubDirectories2016 "},
  };
  for (const auto& [location, text] : cases) EXPECT_EQ(location, QString::fromUtf8(text));
}

}  // namespace
