// The POSIX file system in the desktop's terms, on a real temporary tree.
#include "platform/posix/posix_file_system.h"
#include "platform/failure.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

using namespace platform;

// Creates an empty file, which is closed when f goes out of scope. An ASSERT failure here ends
// only this helper, not the calling test.
void touch(const QString& path) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
}

// Each test gets a fresh temporary folder, which QTemporaryDir removes with its contents when the
// fixture is destroyed.
struct PosixTree : ::testing::Test {
  QTemporaryDir dir;
  PosixFileSystem fs;
  QString at(const QString& relative) const { return dir.filePath(relative); }
};

TEST_F(PosixTree, AttributesFollowTheMapping) {
  touch(at(QStringLiteral("a.psd")));
  touch(at(QStringLiteral(".hidden")));
  QDir(dir.path()).mkdir(QStringLiteral("sub"));
  QDir(dir.path()).mkdir(QStringLiteral(".cache"));
  ASSERT_EQ(symlink(at(QStringLiteral("sub")).toUtf8().constData(), at(QStringLiteral("link")).toUtf8().constData()),
            0);
  ASSERT_EQ(symlink("nowhere", at(QStringLiteral("dangling")).toUtf8().constData()), 0);

  // Windows attribute values: 32 archive for a plain file, 34 with hidden for a dot name, 16
  // directory, 18 directory plus hidden, 1040 directory plus reparse point for a link to a folder.
  EXPECT_EQ(fs.attributes(at(QStringLiteral("a.psd"))), 32u);
  EXPECT_EQ(fs.attributes(at(QStringLiteral(".hidden"))), 34u);
  EXPECT_EQ(fs.attributes(at(QStringLiteral("sub"))), 16u);
  EXPECT_EQ(fs.attributes(at(QStringLiteral(".cache"))), 18u);
  EXPECT_EQ(fs.attributes(at(QStringLiteral("link"))), 1040u);
  // A dangling link has no target type, so only its reparse-point bit is checked.
  EXPECT_EQ(fs.attributes(at(QStringLiteral("dangling"))) & attribute::kReparsePoint, 1024u);
  // Missing and empty paths both throw Failure instead of returning an attribute value.
  EXPECT_THROW(fs.attributes(at(QStringLiteral("missing"))), Failure);
  EXPECT_THROW(fs.attributes(QString()), Failure);
}

TEST_F(PosixTree, FindFilesMatchesLikeTheDesktopSearch) {
  for (const char* name : {"a.psd", "B.PSD", "c.psb", "noext", ".dot.psd", "d.psd.bak"}) {
    touch(at(QString::fromUtf8(name)));
  }
  QDir(dir.path()).mkdir(QStringLiteral("folder.psd"));
  auto sorted = [](QStringList l) {
    l.sort();
    return l;
  };
  // Sorted because the order comes from the disk. "*.psd" ignores case and includes dot-leading
  // names, but not d.psd.bak or the folder folder.psd.
  EXPECT_EQ(sorted(fs.findFiles(dir.path(), QStringLiteral("*.psd"))),
            (QStringList{QStringLiteral(".dot.psd"), QStringLiteral("B.PSD"), QStringLiteral("a.psd")}));
  // "*.*" matches all six files, even "noext" without a dot, and leaves out the folder.
  EXPECT_EQ(fs.findFiles(dir.path(), QStringLiteral("*.*")).size(), 6);
  // a.psd, B.PSD and c.psb match; the trailing slash on the folder is accepted.
  EXPECT_EQ(fs.findFiles(dir.path() + QLatin1Char('/'), QStringLiteral("?.ps?")).size(), 3);
  EXPECT_THROW(fs.findFiles(at(QStringLiteral("missing")), QStringLiteral("*.*")), Failure);
  // The code check runs only if the call throws, which EXPECT_THROW above has just checked.
  try {
    fs.findFiles(at(QStringLiteral("missing")), QStringLiteral("*.*"));
  } catch (const Failure& f) {
    EXPECT_EQ(f.code(), error_code::kPathNotFound);
  }
}

TEST_F(PosixTree, OpenTestAndSubFolders) {
  touch(at(QStringLiteral("f.psd")));
  QDir(dir.path()).mkpath(QStringLiteral("one/two"));
  EXPECT_TRUE(fs.canOpenExisting(at(QStringLiteral("f.psd"))));
  EXPECT_FALSE(fs.canOpenExisting(at(QStringLiteral("one"))));
  EXPECT_FALSE(fs.canOpenExisting(at(QStringLiteral("missing"))));
  EXPECT_FALSE(fs.canOpenExisting(QString()));
  // Only direct sub-folders are listed: "one", not "one/two" or the file.
  EXPECT_EQ(fs.subFolderNames(dir.path()), QStringList{QStringLiteral("one")});
  EXPECT_TRUE(fs.isRootFolder(QStringLiteral("/")));
  EXPECT_FALSE(fs.isRootFolder(dir.path()));
  // Reaching the same folder through ".." gives the same identity, so identity does not depend on
  // the path text.
  EXPECT_EQ(fs.folderIdentity(at(QStringLiteral("one"))), fs.folderIdentity(at(QStringLiteral("one/two/.."))));
  EXPECT_NO_THROW(fs.modificationTime(at(QStringLiteral("one"))));
  EXPECT_THROW(fs.modificationTime(at(QStringLiteral("gone"))), Failure);
}

TEST_F(PosixTree, NamesThatAreNotValidTextComeBackWithQuestionMarks) {
  const QByteArray bad = QFile::encodeName(dir.path()) +
                         "/bad\xff"
                         "name";
  // The 0xff byte makes this folder name invalid as text.
  ASSERT_EQ(mkdir(bad.constData(), 0755), 0);
  const int fd = open((bad + "/f\xfe.psd").constData(), O_CREAT | O_WRONLY, 0644);
  ASSERT_GE(fd, 0);
  close(fd);
  // The undecodable byte comes back as '?', and the name of the file inside is never asked for.
  EXPECT_EQ(fs.subFolderNames(dir.path()), QStringList{QStringLiteral("bad?name")});
  // Such a name cannot be reached again through text.
  EXPECT_FALSE(fs.canOpenExisting(dir.path() + QStringLiteral("/bad?name")));
  // Nor can the temporary folder's clean-up remove it: do that by its bytes.
  unlink((bad + "/f\xfe.psd").constData());
  rmdir(bad.constData());
}

}  // namespace
