// The scrambling of the recorded sample list: known answers, the wrap at the
// 255/256 boundary, round trips of any path, and the stored form surviving
// the real settings file.
#include "samples/scramble.h"
#include "fakes/fake_event_pump.h"
#include "platform/qt/core/ini_settings_backend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using samples::kScrambleKey;
using samples::scrambleText;
using samples::unscrambleText;

// Builds a string from UTF-16 code units so expected scrambled text can be written as numbers.
QString codes(std::initializer_list<char16_t> list) {
  QString out;
  for (char16_t c : list) out.append(QChar(c));
  return out;
}

// 'a' 97 + 109 = 206, 'b' 98 + 97 = 195, 'c' 99 + 114 = 213. Each byte gives one character.
TEST(Scramble, AddsTheKeyCodesByteByByteWithTheKeyRepeating) {
  // "m" 109, "a" 97, "r" 114, "i" 105, "g" 103, "o" 111, "l" 108, "d" 100.
  EXPECT_EQ(scrambleText(QStringLiteral("abc"), kScrambleKey), codes({206, 195, 213}));
  // The ninth byte takes the first key byte again.
  const QString nine = scrambleText(QStringLiteral("AAAAAAAAA"), kScrambleKey);
  // 'A' is 65, so the ninth code, 174, repeats the first, 65 + 109.
  EXPECT_EQ(nine, codes({174, 162, 179, 170, 168, 176, 173, 165, 174}));
  // Empty text maps to empty text in both directions.
  EXPECT_EQ(scrambleText(QString(), kScrambleKey), QString());
  EXPECT_EQ(unscrambleText(QString(), kScrambleKey), QString());
}

// A sum above 255 drops by 255, so results stay within 1..255 and never reach 0. For example, 147
// + 109 = 256 gives 1, and 255 + 109 = 364 gives 109.
TEST(Scramble, WrapsBySubtracting255NotBy256) {
  struct Case {
    int byte;  // at the first position, against "m" (109)
    int scrambled;
  };
  const Case cases[] = {
      {1, 110}, {145, 254}, {146, 255}, {147, 1}, {148, 2}, {255, 109},
  };
  for (const Case& c : cases) {
    const QByteArray bytes(1, static_cast<char>(c.byte));
    // The byte-level functions take the key and an event pump; nullptr is passed where no pump is
    // wanted.
    const QString scrambled = samples::scrambleBytes(bytes, kScrambleKey, nullptr);
    ASSERT_EQ(scrambled.size(), 1);
    EXPECT_EQ(scrambled.at(0).unicode(), c.scrambled) << c.byte;
    // Unscrambling undoes the wrap, so 1 comes back as 147: 1 - 109 + 255.
    EXPECT_EQ(samples::unscrambleBytes(scrambled, kScrambleKey, nullptr), bytes) << c.byte;
  }
  // The same through texts: "\u015E" is C5 9E in UTF-8 and "\u015F" C5 9F;
  // the second byte meets the key's "a" (97), the first (197) the "m" and
  // wraps to 51.
  EXPECT_EQ(scrambleText(QStringLiteral("\u015E"), kScrambleKey), codes({51, 255}));  // 158 + 97 = 255
  EXPECT_EQ(scrambleText(QStringLiteral("\u015F"), kScrambleKey), codes({51, 1}));    // 159 + 97 = 256
  EXPECT_EQ(unscrambleText(codes({51, 255}), kScrambleKey), QStringLiteral("\u015E"));
  EXPECT_EQ(unscrambleText(codes({51, 1}), kScrambleKey), QStringLiteral("\u015F"));
}

// Each text scrambles to one character per UTF-8 byte, all within 1..255. It comes back under the
// key and does not come back under a key that differs only in letter case.
TEST(Scramble, EveryPathComesBackAndTheScrambledTextHoldsCodes1To255Only) {
  const QString cases[] = {
      QStringLiteral("C:\\Program Files\\Tessavane\\Samples\\Layers - RGB 8-bit.psd"),
      QStringLiteral("/opt/tessavane/Samples/a.psd|/opt/tessavane/Samples/b.psd"),
      QStringLiteral("/home/\u0410\u043D\u043D\u0430/\u0421\u044D\u043C\u043F\u043B\u044B/"
                     "\u65E5\u672C\u8A9E \U0001D11E.psd"),
      QStringLiteral("~!@#$%^&*()_+`-=[]{};':\",./<>?\t "),
      QStringLiteral("\u00FF\u00FE\u0080\u0001"),
      QString(3000, QLatin1Char('z')),
  };
  for (const QString& text : cases) {
    const QString scrambled = scrambleText(text, kScrambleKey);
    EXPECT_EQ(scrambled.size(), text.toUtf8().size());
    for (QChar c : scrambled) {
      EXPECT_GE(c.unicode(), 1);
      EXPECT_LE(c.unicode(), 255);
    }
    EXPECT_EQ(unscrambleText(scrambled, kScrambleKey), text);
    EXPECT_NE(unscrambleText(scrambled, QStringLiteral("Marigold")), text);
  }
}

// Leading filler of 0 to 7 bytes puts every byte value 1..255 against each of the eight key
// positions. Byte 0 is not included.
TEST(Scramble, EveryByteValueRoundTripsAtEveryKeyPosition) {
  for (int offset = 0; offset < 8; ++offset) {
    QByteArray bytes(offset, 'x');
    for (int b = 1; b <= 255; ++b) bytes.append(static_cast<char>(b));
    const QString scrambled = samples::scrambleBytes(bytes, kScrambleKey, nullptr);
    ASSERT_EQ(scrambled.size(), bytes.size());
    for (QChar c : scrambled) {
      ASSERT_GE(c.unicode(), 1);
      ASSERT_LE(c.unicode(), 255);
    }
    EXPECT_EQ(samples::unscrambleBytes(scrambled, kScrambleKey, nullptr), bytes) << offset;
  }
}

TEST(Scramble, LetsEventsThroughOncePerByte) {
  fakes::FakeEventPump pump;
  scrambleText(QStringLiteral("abcd"), kScrambleKey, &pump);
  // The same pump is used for both calls, so counts add up: 4 bytes, then 6 more, make 10.
  EXPECT_EQ(pump.count, 4);
  unscrambleText(QStringLiteral("abcdef"), kScrambleKey, &pump);
  EXPECT_EQ(pump.count, 10);
}

TEST(Scramble, CharactersAboveU00FFInAStoredTextCountAsQuestionMarks) {
  // Only a hand-edited setting can hold them; they unscramble like "?".
  EXPECT_EQ(unscrambleText(QStringLiteral("\u4E00"), kScrambleKey), unscrambleText(QStringLiteral("?"), kScrambleKey));
}

// Two values are written and read back: one holding every code 1..255, and a real record
// containing '|', ',', ';' and '=', which INI files can treat specially.
TEST(Scramble, TheScrambledListSurvivesTheSettingsFile) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QString allCodes;
  for (char16_t c = 1; c <= 255; ++c) allCodes.append(QChar(c));
  const QString scrambled =
      scrambleText(QStringLiteral("/opt/t/Samples/\u65E5\u672C.psd|/opt/t/Samples/a,b;c=d.psd"), kScrambleKey);
  for (const QString& value : {allCodes, scrambled}) {
    {
      platform::IniSettingsBackend store(folder.path());
      store.setValue(QStringLiteral("Varnholt"), QStringLiteral("Tessavane"), QStringLiteral("Snapshot"), value);
    }
    platform::IniSettingsBackend again(folder.path());
    EXPECT_EQ(again.value(QStringLiteral("Varnholt"), QStringLiteral("Tessavane"), QStringLiteral("Snapshot")), value);
  }
}

}  // namespace
