#pragma once
// Where a failure happened, as the error report names it: the procedure of
// the window's original form. Users send these texts in, so they stay exactly
// as they are, the form's control names included; each constant is named for
// what its procedure does.
#include <QString>

namespace shell::location {

inline const QString kStartup = QStringLiteral("in Orvanta2021/08/31.Form1.Form_Load ");
inline const QString kHelp = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton16_Click ");
inline const QString kBrowseOutput = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton4_Click ");
inline const QString kAddByDialog = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton1_Click ");
inline const QString kClearList = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton5_Click ");
inline const QString kAddFolder = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton6_Click ");
inline const QString kConvert = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton7_Click ");
inline const QString kLoadSamples = QStringLiteral("in Orvanta2021/08/31.Form1.PushButton9_Click ");

}  // namespace shell::location
