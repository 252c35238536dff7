#include "samples/scramble.h"

#include <QByteArray>

namespace samples {
namespace {

constexpr int kLargestCode = 255;
constexpr int kUnrepresentable = 63;  // "?"

// An empty key would leave nothing to shift by; it shifts by 0.
int keyCode(const QByteArray& key, qsizetype position) {
  return key.isEmpty() ? 0 : static_cast<unsigned char>(key.at(position % key.size()));
}

}  // namespace

QString scrambleBytes(const QByteArray& bytes, const QString& key, platform::EventPump* pump) {
  const QByteArray keyBytes = key.toUtf8();
  QString result;
  result.reserve(bytes.size());
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (pump) pump->processEvents();
    int s = static_cast<unsigned char>(bytes.at(i)) + keyCode(keyBytes, i);
    if (s > kLargestCode) s -= kLargestCode;
    result.append(QChar(static_cast<char16_t>(s)));
  }
  return result;
}

QByteArray unscrambleBytes(const QString& text, const QString& key, platform::EventPump* pump) {
  const QByteArray keyBytes = key.toUtf8();
  QByteArray bytes;
  bytes.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (pump) pump->processEvents();
    const int c = text.at(i).unicode() > kLargestCode ? kUnrepresentable : text.at(i).unicode();
    int s = c - keyCode(keyBytes, i);
    if (s < 1) s += kLargestCode;
    bytes.append(static_cast<char>(static_cast<unsigned char>(s)));
  }
  return bytes;
}

QString scrambleText(const QString& text, const QString& key, platform::EventPump* pump) {
  return scrambleBytes(text.toUtf8(), key, pump);
}

QString unscrambleText(const QString& text, const QString& key, platform::EventPump* pump) {
  return QString::fromUtf8(unscrambleBytes(text, key, pump));
}

}  // namespace samples
