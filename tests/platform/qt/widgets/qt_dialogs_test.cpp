// What the Qt dialogs make of the program's requests.
#include "platform/qt/widgets/qt_dialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(QtDialogs, OpenFilterMatchesTheExtensionInAnyCase) {
  // The request gives the description and pattern separated by bars, with a trailing bar; the Qt
  // filter keeps the description and turns each letter of the pattern into a bracket of both
  // cases.
  const QString filter = platform::qtFilterFromDialogFilter(QStringLiteral("Photoshop Files (*.psd)|*.psd|"));
  EXPECT_EQ(filter, QStringLiteral("Photoshop Files (*.psd) (*.[pP][sS][dD])"));

  QTemporaryDir dir;
  for (const char* name : {"a.psd", "B.PSD", "c.Psd", "d.txt", "e.psdx"}) {
    QFile f(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // The glob must match the whole name, so e.psdx fails as well as d.txt, while every mix of cases
  // of .psd matches.
  QStringList matched = QDir(dir.path()).entryList(QStringList{QStringLiteral("*.[pP][sS][dD]")}, QDir::Files);
  // Sorting compares code units, so "B.PSD" comes before the lower-case names.
  matched.sort();
  EXPECT_EQ(matched, (QStringList{QStringLiteral("B.PSD"), QStringLiteral("a.psd"), QStringLiteral("c.Psd")}));
}

TEST(QtDialogs, SelectionResultHasTheFolderThenTheNamesSeparatedByNul) {
  // No names give empty text, and one name gives its whole path without splitting.
  EXPECT_EQ(platform::selectionResultText({}), QString());
  EXPECT_EQ(platform::selectionResultText({QStringLiteral("/pics/a.psd")}), QStringLiteral("/pics/a.psd"));
  const QString several =
      platform::selectionResultText({QStringLiteral("/pics/a.psd"), QStringLiteral("/pics/b c.psd")});
  // With several names, the text is the shared folder followed by each bare name, joined by NUL
  // characters with none at the end.
  EXPECT_EQ(several.split(QChar(0)),
            (QStringList{QStringLiteral("/pics"), QStringLiteral("a.psd"), QStringLiteral("b c.psd")}));
  EXPECT_FALSE(several.endsWith(QChar(0)));
}

}  // namespace
