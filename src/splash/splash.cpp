#include "splash/splash.h"

#include "platform/failure.h"
#include "platform/program_file.h"
#include "splash/splash_layout.h"

namespace splash {
namespace {

const QString kApplication = QStringLiteral("Varnholt");
const QString kSection = QStringLiteral("Tessavane");
const QString kShowAgainKey = QStringLiteral("ShowAgain");
constexpr double kShowSeconds = 4;
constexpr float kSecondsPerDay = 86400.0f;

// The stored text as a number; blanks around it are allowed, anything else
// that is not a number is a type mismatch.
double toNumber(const QString& text) {
  bool ok = false;
  const double value = text.trimmed().toDouble(&ok);
  if (!ok) throw platform::typeMismatch();
  return value;
}

}  // namespace

Splash::Splash(platform::SplashView& view, const platform::Services& services)
    : view_(view),
      settings_(*services.settings),
      fileSystem_(*services.fileSystem),
      desktop_(*services.desktop),
      clock_(*services.clock),
      pump_(*services.pump),
      pathStyle_(services.pathStyle) {
  view_.setEventSink(this);
}

Splash::~Splash() { view_.setEventSink(nullptr); }

void Splash::splashShow() {
  if (!shouldShow()) return;
  const QString picture = firstPicture();
  if (picture.isEmpty() || !fileExists(picture)) return;

  const QSize pixels = view_.loadPicture(picture);
  view_.applyLayout(fitToPicture(pixels));
  view_.show();
  waitSeconds(kShowSeconds);
  view_.hide();
}

bool Splash::shouldShow() {
  const QString stored = settings_.value(kApplication, kSection, kShowAgainKey).value_or(QStringLiteral("0"));
  return toNumber(stored) == 0;
}

QString Splash::firstPicture() {
  const QString sep = platform::separatorText(pathStyle_);
  const QString folder = platform::locateProgramFile(desktop_, fileSystem_, pathStyle_, QStringLiteral("Splash"));
  QStringList names;
  try {
    names = fileSystem_.findFiles(folder, QStringLiteral("*.*"));
  } catch (const platform::Failure&) {
    return {};  // no Splash folder: no window
  }
  constexpr std::uint32_t kSkipped = platform::attribute::kHidden | platform::attribute::kSystem;
  for (const QString& name : names) {
    const QString path = folder + sep + name;
    try {
      if ((fileSystem_.attributes(path) & kSkipped) == 0) return path;
    } catch (const platform::Failure&) {
      // Gone since the listing: not a candidate.
    }
  }
  return {};
}

// True when the file system can report a date for the path; never raises.
bool Splash::fileExists(const QString& path) {
  try {
    fileSystem_.modificationTime(path);
    return true;
  } catch (const platform::Failure&) {
    return false;
  }
}

void Splash::waitSeconds(double seconds) {
  // The clock is read in single precision, as the wait has always done.
  const float start = static_cast<float>(clock_.secondsSinceMidnight());
  const float wanted = static_cast<float>(seconds);
  for (;;) {
    pump_.processEvents();
    const float now = static_cast<float>(clock_.secondsSinceMidnight());
    if (now >= start) {
      if (now - start >= wanted) return;
    } else if (now >= wanted - (kSecondsPerDay - start)) {
      return;  // past midnight: only the rest of the wait falls after it
    }
  }
}

void Splash::checkBoxClicked() {
  settings_.setValue(kApplication, kSection, kShowAgainKey,
                     view_.isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

}  // namespace splash
