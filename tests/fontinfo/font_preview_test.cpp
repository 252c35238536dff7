// FontPreview against fake files, a fake font registry and a chosen locale.
#include "fontinfo/font_preview.h"
#include "fakes/fake_font_registry.h"
#include "fakes/fake_locale_info.h"
#include "font_files.h"
#include "truetype_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace fontinfo_test {
namespace {

using fontinfo::FontPreview;

const QString kFixture = QStringLiteral("/fonts/Fixture-Regular.ttf");
const QString kOther = QStringLiteral("/fonts/Other-Bold.ttf");
const QString kMissing = QStringLiteral("/fonts/missing.ttf");
const QString kFolder = QStringLiteral("/fonts");

class FontPreviewTest : public ::testing::Test {
 protected:
  // Both fixture fonts sit in the one folder; the first has fsSelection 0x0040, which gives no
  // style flag, and the second 0x0020, which later tests read as bold.
  FontPreviewTest() {
    files.folders.insert(kFolder);
    files.files.insert(kFixture, simpleFont(QStringLiteral("Fixture Sans"), QStringLiteral("Regular"),
                                            QStringLiteral("Fixture Full Name"), 0x0040));
    files.files.insert(kOther, simpleFont(QStringLiteral("Other Serif"), QStringLiteral("Bold"),
                                          QStringLiteral("Other Serif Bold"), 0x0020));
  }

  // The same MemoryFontFiles object serves as file system and as file reader, and every preview
  // made here adds to the one shared broadcast counter.
  std::unique_ptr<FontPreview> makePreview() {
    auto preview = std::make_unique<FontPreview>(files, files, fonts, locale);
    QObject::connect(preview.get(), &FontPreview::fontResourcesChanged, [this] { ++broadcasts; });
    return preview;
  }

  MemoryFontFiles files;
  fakes::FakeFontRegistry fonts;
  // Tests that need another locale change locale.id before calling makePreview, because the
  // preview takes the identifier only when it is built.
  fakes::FakeLocaleInfo locale{0x0409};
  int broadcasts = 0;
};

// Until a name table has been read, each name getter throws a Failure with the out-of-range code
// and its fixed description.
TEST_F(FontPreviewTest, FreshObjectIsEmptyAndItsNamesAreOutOfRange) {
  const auto preview = makePreview();
  EXPECT_FALSE(preview->broadcast());
  EXPECT_FALSE(preview->installed());
  EXPECT_FALSE(preview->validTrueTypeFile());
  EXPECT_FALSE(preview->bold());
  EXPECT_FALSE(preview->italic());
  EXPECT_FALSE(preview->underlined());
  EXPECT_FALSE(preview->strikeOut());
  EXPECT_TRUE(preview->fontFile().isEmpty());
  EXPECT_TRUE(preview->faceName().isEmpty());

  // std::function turns each const member function into a callable that takes the preview as its
  // argument, so one loop checks all eight getters.
  const std::vector<std::function<QString(const FontPreview&)>> names{
      &FontPreview::copyright,        &FontPreview::familyName,     &FontPreview::fullName,
      &FontPreview::subFamilyName,    &FontPreview::postscriptName, &FontPreview::trademark,
      &FontPreview::uniqueIdentifier, &FontPreview::versionString};
  for (const auto& name : names) {
    try {
      name(*preview);
      ADD_FAILURE() << "a name of a fresh object was read";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.code(), platform::error_code::kSubscriptOutOfRange);
      EXPECT_EQ(failure.description(), QStringLiteral("Subscript out of range"));
    }
  }
}

TEST_F(FontPreviewTest, StyleFlagsAreBitsOfFsSelection) {
  struct Case {
    std::uint16_t fsSelection;
    bool bold, italic, underlined, strikeOut;
  };
  // 0x0021 sets bits 0 and 5, giving italic and bold; 0x0012 sets bits 1 and 4, giving underlined
  // and strike-out; 0x0040 sets none of these, and 0xFFFF sets them all.
  const Case cases[] = {{0x0021, true, true, false, false},
                        {0x0012, false, false, true, true},
                        {0x0040, false, false, false, false},
                        {0xFFFF, true, true, true, true}};
  for (const Case& c : cases) {
    // Each case replaces the fixture's bytes and builds a new preview, so no flag carries over
    // from the case before.
    files.files.insert(kFixture,
                       simpleFont(QStringLiteral("F"), QStringLiteral("R"), QStringLiteral("F R"), c.fsSelection));
    const auto preview = makePreview();
    preview->setFontFile(kFixture);
    EXPECT_EQ(preview->bold(), c.bold) << c.fsSelection;
    EXPECT_EQ(preview->italic(), c.italic) << c.fsSelection;
    EXPECT_EQ(preview->underlined(), c.underlined) << c.fsSelection;
    EXPECT_EQ(preview->strikeOut(), c.strikeOut) << c.fsSelection;
  }
}

TEST_F(FontPreviewTest, EveryNamePropertyReadsItsNameId) {
  std::vector<NameEntry> names;
  for (std::uint16_t id = 0; id <= 7; ++id) {
    names.push_back({3, 1, 0x0409, id, utf16be(QStringLiteral("name %1").arg(id))});
  }
  // The font has only head and name tables, which is enough for validTrueTypeFile to be true.
  files.files.insert(kFixture, writeFont({{"head", headTable()}, {"name", nameTable(names)}}));
  const auto preview = makePreview();
  preview->setFontFile(kFixture);
  EXPECT_EQ(preview->copyright(), QStringLiteral("name 0"));
  EXPECT_EQ(preview->familyName(), QStringLiteral("name 1"));
  EXPECT_EQ(preview->subFamilyName(), QStringLiteral("name 2"));
  EXPECT_EQ(preview->uniqueIdentifier(), QStringLiteral("name 3"));
  EXPECT_EQ(preview->fullName(), QStringLiteral("name 4"));
  EXPECT_EQ(preview->versionString(), QStringLiteral("name 5"));
  EXPECT_EQ(preview->postscriptName(), QStringLiteral("name 6"));
  EXPECT_EQ(preview->trademark(), QStringLiteral("name 7"));
  EXPECT_TRUE(preview->validTrueTypeFile());
  EXPECT_EQ(preview->fontFile(), kFixture);
}

TEST_F(FontPreviewTest, LocaleIsTakenOnceWhenTheObjectIsCreated) {
  files.files.insert(kFixture,
                     writeFont({{"head", headTable()},
                                {"name", nameTable({{3, 1, 0x0407, 1, utf16be(QStringLiteral("Schrift"))},
                                                    {3, 1, 0x0409, 1, utf16be(QStringLiteral("Font"))},
                                                    {3, 1, 0x0410, 1, utf16be(QStringLiteral("Carattere"))}})}}));
  // The German preview is built under 0x0407 and the Spanish one under 0x0C0A; resetting locale.id
  // to 0x0409 before the files are set must change neither result.
  locale.id = 0x0407;
  const auto german = makePreview();
  locale.id = 0x0C0A;
  const auto spanish = makePreview();
  locale.id = 0x0409;
  german->setFontFile(kFixture);
  spanish->setFontFile(kFixture);
  EXPECT_EQ(german->familyName(), QStringLiteral("Schrift"));
  // No record has language 0x0C0A, so the Spanish preview falls back to the last platform-3
  // record, the Italian one.
  EXPECT_EQ(spanish->familyName(), QStringLiteral("Carattere"));
}

TEST_F(FontPreviewTest, InstalledFontTakesTheFirstAvailableCandidateAndAddsNothing) {
  struct Case {
    QSet<QString> installed;
    QString face;
  };
  // The preview tries, in order, the family, the family followed by the subfamily, and the full
  // name, and stops at the first one the registry reports installed.
  const Case cases[] = {
      {{QStringLiteral("Fixture Sans"), QStringLiteral("Fixture Sans Regular")}, QStringLiteral("Fixture Sans")},
      {{QStringLiteral("Fixture Sans Regular"), QStringLiteral("Fixture Full Name")},
       QStringLiteral("Fixture Sans Regular")},
      {{QStringLiteral("Fixture Full Name")}, QStringLiteral("Fixture Full Name")},
      // Only an exact, case-sensitive match counts.
      {{QStringLiteral("fixture sans")}, QString()},
  };
  const QStringList candidates{QStringLiteral("Fixture Sans"), QStringLiteral("Fixture Sans Regular"),
                               QStringLiteral("Fixture Full Name")};
  for (const Case& c : cases) {
    // A new registry for each case keeps the asked, added and removed lists empty at the start.
    fakes::FakeFontRegistry registry;
    registry.installedFamilies = c.installed;
    FontPreview preview(files, files, registry, locale);
    preview.setFontFile(kFixture);
    EXPECT_EQ(preview.faceName(), c.face);
    EXPECT_EQ(preview.installed(), !c.face.isEmpty());
    // For the second case the face is candidate 1, so two families were asked; with no match all
    // three were.
    const qsizetype asked = c.face.isEmpty() ? 3 : candidates.indexOf(c.face) + 1;
    // Only the leading part of askedFamilies is compared, so later queries made by the preview do
    // not fail the check.
    EXPECT_EQ(registry.askedFamilies.mid(0, asked), candidates.mid(0, asked));
    if (c.face.isEmpty()) continue;
    EXPECT_TRUE(registry.addedPaths.isEmpty());
    // Switching away from an installed font must leave the registry without removals.
    preview.setFontFile(kOther);
    EXPECT_TRUE(registry.removedPaths.isEmpty()) << "an installed font is never removed";
  }
}

TEST_F(FontPreviewTest, TemporaryFontIsAddedAndRemovedWithOneBroadcastEach) {
  // The fake registry makes kFixture supply this family once added; kOther has no entry, so adding
  // it yields no face.
  fonts.familiesOfFile.insert(kFixture, {QStringLiteral("Fixture Sans")});
  {
    const auto preview = makePreview();
    preview->setBroadcast(true);
    preview->setFontFile(kFixture);
    EXPECT_FALSE(preview->installed());
    EXPECT_EQ(preview->faceName(), QStringLiteral("Fixture Sans"));
    EXPECT_EQ(fonts.addedPaths, QStringList{kFixture});
    EXPECT_EQ(broadcasts, 1);

    preview->setFontFile(kOther);  // not available, no face: added, never removed
    EXPECT_EQ(fonts.removedPaths, QStringList{kFixture});
    EXPECT_EQ(fonts.addedPaths, (QStringList{kFixture, kOther}));
    // Three broadcasts: adding kFixture, removing it, then adding kOther.
    EXPECT_EQ(broadcasts, 3);
    EXPECT_TRUE(preview->faceName().isEmpty());
  }
  // Destroying the first preview removes nothing, because kOther gave no face.
  EXPECT_EQ(fonts.removedPaths, QStringList{kFixture}) << "no face was found for the other file";
  EXPECT_EQ(broadcasts, 3);

  {
    const auto preview = makePreview();
    preview->setBroadcast(true);
    preview->setFontFile(kFixture);
  }
  EXPECT_EQ(fonts.removedPaths, (QStringList{kFixture, kFixture})) << "destruction removes it";
  // The second preview adds kFixture and removes it on destruction, two more broadcasts.
  EXPECT_EQ(broadcasts, 5);
  // kOther stays registered, since nothing ever removed it.
  EXPECT_EQ(fonts.registered(), QStringList{kOther});
}

TEST_F(FontPreviewTest, WithoutBroadcastOrWhenTheAddFailsNothingIsAnnounced) {
  fonts.familiesOfFile.insert(kFixture, {QStringLiteral("Fixture Sans")});
  {
    const auto preview = makePreview();
    // Broadcasting is off by default, so this add and the removal at destruction are not
    // announced.
    preview->setFontFile(kFixture);
    EXPECT_EQ(preview->faceName(), QStringLiteral("Fixture Sans"));
  }
  EXPECT_EQ(fonts.removedPaths, QStringList{kFixture});
  EXPECT_EQ(broadcasts, 0);

  // With adds refused, registration fails and no broadcast is sent even though broadcasting is on.
  fonts.acceptAdds = false;
  const auto preview = makePreview();
  preview->setBroadcast(true);
  fonts.askedFamilies.clear();
  preview->setFontFile(kFixture);
  EXPECT_EQ(broadcasts, 0);
  EXPECT_TRUE(preview->faceName().isEmpty());
  // Six queries: the three candidates before the attempted add and the same three after it.
  EXPECT_EQ(fonts.askedFamilies.size(), 6) << "the face search runs again after a failed add";
}

TEST_F(FontPreviewTest, MissingPathOrFolderAfterTemporaryFontRemovesItAndKeepsThePath) {
  fonts.familiesOfFile.insert(kFixture, {QStringLiteral("Fixture Sans")});
  // A missing path and a folder are handled alike; the folder reaches the preview as a directory
  // through attributes.
  for (const QString& nowhere : {kMissing, kFolder}) {
    const auto preview = makePreview();
    preview->setBroadcast(true);
    preview->setFontFile(kFixture);
    ASSERT_TRUE(preview->validTrueTypeFile());
    // The counter is reset after the add, so the single broadcast expected next is the removal.
    broadcasts = 0;

    preview->setFontFile(nowhere);
    EXPECT_EQ(broadcasts, 1);
    EXPECT_TRUE(preview->faceName().isEmpty());
    EXPECT_FALSE(preview->validTrueTypeFile());
    // The path, names and style of the good file are all kept; only the face and the valid flag
    // are cleared.
    EXPECT_EQ(preview->fontFile(), kFixture);
    EXPECT_EQ(preview->familyName(), QStringLiteral("Fixture Sans")) << "the names stay";
    EXPECT_TRUE(preview->bold() == false && preview->strikeOut() == false);
    EXPECT_TRUE(fonts.registered().isEmpty());
  }
}

TEST_F(FontPreviewTest, FreshObjectWithAFileWithoutReadableNamesFailsAfterStoringThePath) {
  const QString broken = QStringLiteral("/fonts/broken.ttf");
  const QByteArray font = simpleFont(QStringLiteral("F"), QStringLiteral("R"), QStringLiteral("F R"));
  // Three contents with no readable names: plain text, the first 120 bytes of a good font, and a
  // font with a head table but no name table.
  for (const QByteArray& bytes : {QByteArray("not a font"), font.left(120), writeFont({{"head", headTable()}})}) {
    files.files.insert(broken, bytes);
    const auto preview = makePreview();
    try {
      preview->setFontFile(broken);
      ADD_FAILURE() << "no failure for " << bytes.size() << " bytes";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.code(), platform::error_code::kSubscriptOutOfRange);
    }
    // The path is stored before the failure is raised, and nothing is added to the registry.
    EXPECT_EQ(preview->fontFile(), broken);
    EXPECT_FALSE(preview->installed());
    EXPECT_TRUE(fonts.addedPaths.isEmpty());
  }
}

TEST_F(FontPreviewTest, UnreadableFileAfterAGoodOneKeepsTheNamesAndStyle) {
  fonts.installedFamilies.insert(QStringLiteral("Other Serif"));
  const QString truncated = QStringLiteral("/fonts/truncated.ttf");
  const QString wrongMagic = QStringLiteral("/fonts/wrong-magic.ttf");
  // The first 150 bytes of a good font, too few for its tables to be read.
  files.files.insert(truncated, files.files.value(kFixture).left(150));
  // A complete font whose head carries a magic number other than the expected one; its name and
  // OS/2 tables must not be read.
  files.files.insert(wrongMagic, writeFont({{"head", headTable(0x12345678)},
                                            {"name", nameTable({{3, 1, 0x0409, 1, utf16be(QStringLiteral("Wrong"))}})},
                                            {"OS/2", os2Table(0x01)}}));
  const auto preview = makePreview();
  preview->setFontFile(kOther);
  ASSERT_TRUE(preview->installed());

  // Unlike a missing path, an unreadable file does replace the stored path, but the names and
  // style of the installed font stay.
  preview->setFontFile(truncated);
  EXPECT_EQ(preview->fontFile(), truncated);
  EXPECT_EQ(preview->familyName(), QStringLiteral("Other Serif"));
  EXPECT_TRUE(preview->bold());
  EXPECT_TRUE(preview->validTrueTypeFile()) << "an installed font's valid flag is never reset";
  EXPECT_TRUE(preview->installed()) << "its old names are still offered";

  preview->setFontFile(wrongMagic);
  EXPECT_FALSE(preview->validTrueTypeFile());
  EXPECT_EQ(preview->familyName(), QStringLiteral("Other Serif"));
  // OS/2 value 0x01 would set italic; the flag stays false because the tables of a file with the
  // wrong magic are skipped.
  EXPECT_FALSE(preview->italic());
}

}  // namespace
}  // namespace fontinfo_test
