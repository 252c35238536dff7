#pragma once
// The reversible scrambling of the recorded sample list.
//
// Each byte of the text's UTF-8 form is shifted up by the code of the key's
// byte at the same position (the key repeats), wrapping from above 255 by
// subtracting 255, so every result code lies from 1 to 255. The result is
// kept as a text of characters U+0001..U+00FF, one per byte, which any path
// survives. Unscrambling shifts down and wraps below 1 by adding 255.
#include "platform/event_pump.h"

#include <QByteArray>
#include <QString>

namespace samples {

// The key of the recorded sample list.
inline const QString kScrambleKey = QStringLiteral("marigold");

// The byte-wise transforms underneath.
QString scrambleBytes(const QByteArray& bytes, const QString& key, platform::EventPump* pump);
QByteArray unscrambleBytes(const QString& text, const QString& key, platform::EventPump* pump);

// Both let pending window events through once per byte when a pump is given.
QString scrambleText(const QString& text, const QString& key, platform::EventPump* pump = nullptr);
// A character above U+00FF cannot come from scrambleText; it counts as "?"
// (63). Bytes that do not form UTF-8 come back as replacement characters.
QString unscrambleText(const QString& text, const QString& key, platform::EventPump* pump = nullptr);

}  // namespace samples
