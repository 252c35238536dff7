#include "convert/conversion_run.h"

#include "fsutil/file_queries.h"
#include "fsutil/path_text.h"
#include "shell/locations.h"

#include <cmath>

namespace convert {
namespace {

using platform::AutomationRef;
using platform::Control;
using platform::Failure;

// Splits a text at every occurrence of a separator. An empty text has no
// pieces at all, so asking for its last piece fails like an index out of
// range.
QStringList splitText(const QString& text, QChar separator) {
  if (text.isEmpty()) return {};
  return text.split(separator);
}

const QString& lastPiece(const QStringList& pieces) {
  if (pieces.isEmpty())
    throw Failure(platform::error_code::kSubscriptOutOfRange, QStringLiteral("Subscript out of range"));
  return pieces.back();
}

// An object reference that must be set before a member is called on it.
platform::AutomationObject& require(const AutomationRef& object) {
  if (!object) throw platform::objectNotSet();
  return *object;
}

AutomationRef createObject(platform::AutomationHost* host, const QString& progId) {
  if (!host) throw platform::cannotCreateObject();
  return host->create(progId);
}

}  // namespace

int progressPercent(int started, int count) {
  if (count == 0) throw Failure(11, QStringLiteral("Division by zero"));
  const double share = static_cast<double>(started) / count * 100.0;
  // The default floating-point rounding mode rounds halves to even.
  const double whole = std::nearbyint(share);
  if (whole < 0.0 || whole > 100.0) throw Failure(380, QStringLiteral("Invalid property value"));
  return static_cast<int>(whole);
}

void ConversionRun::startClick() {
  shell::Trap trap = context_.trap(shell::location::kConvert);
  platform::MainView& view = context_.view();
  platform::AutomationHost* host = context_.services.automation;
  const platform::PathStyle style = context_.pathStyle();
  const QChar separator = platform::separator(style);

  // 100: a run is already under way (this click came in between two of its
  // items): leave it alone.
  if (converting_) return;
  converting_ = true;  // 102

  if (trap.when(104, [&] { return view.listCount() > 0; })) {
    if (trap.when(106, [&] {
          return fsutil::isFolder(context_.fileSystem(), view.folderText()) ||
                 view.isOptionSelected(Control::SaveBesideSourceOption);
        })) {
      AutomationRef application;
      AutomationRef document;
      AutomationRef saveOptions;
      int n = 0;
      QString source;
      QStringList pieces;
      QString fileName;
      QString baseName;

      trap.run(108, [&] { view.setMousePointer(platform::pointer::kHourglass); });
      trap.assign(110, application, [&] { return createObject(host, kApplicationProgId); });
      trap.assign(112, n, [&] { return view.listCount(); });
      for (int i = 1; i <= n; ++i) {
        trap.assign(114, source, [&] { return view.listText(i); });
        // The share of items started, against the count as it is now: files
        // added during the run make the later steps smaller.
        trap.run(116, [&] { view.setProgressValue(progressPercent(i, view.listCount())); });
        trap.run(118,
                 [&] { view.setProgressText(QStringLiteral("Processing: ") + fsutil::fileNameOf(source, style)); });
        trap.run(120, [&] { context_.services.pump->processEvents(); });
        // Whatever ran during the pass above may have reset the pointer.
        trap.run(122, [&] { view.setMousePointer(platform::pointer::kHourglass); });

        // Output name: the file name less its last extension.
        trap.assign(124, pieces, [&] { return splitText(source, separator); });
        trap.assign(126, fileName, [&] { return lastPiece(pieces); });
        trap.assign(128, pieces, [&] { return splitText(fileName, QLatin1Char('.')); });
        baseName.clear();                                    // 130
        for (qsizetype j = 0; j + 1 < pieces.size(); ++j) {  // 132
          trap.run(134, [&] { baseName += pieces.at(j) + QLatin1Char('.'); });
        }  // 136
        if (trap.when(138, [&] { return !baseName.isEmpty(); })) {
          trap.run(140, [&] { baseName.chop(1); });
        }

        trap.assign(142, document, [&] {
          return platform::objectFromVariant(require(application).invoke(QStringLiteral("Open"), {source}));
        });
        trap.assign(144, saveOptions, [&] { return createObject(host, kPngSaveOptionsProgId); });
        trap.run(146, [&] { require(saveOptions).setProperty(QStringLiteral("Interlaced"), false); });

        const auto saveAs = [&](const QString& folder) {
          const QString output =
              fsutil::collapseSeparators(folder + separator + baseName + QStringLiteral(".png"), style);
          require(document).invoke(QStringLiteral("SaveAs"), {output, platform::objectVariant(saveOptions), true});
        };
        if (trap.when(148, [&] { return view.isOptionSelected(Control::SaveToFolderOption); })) {
          trap.run(150, [&] { saveAs(view.folderText()); });
        } else if (trap.when(152, [&] { return view.isOptionSelected(Control::SaveBesideSourceOption); })) {
          trap.run(154, [&] { saveAs(fsutil::folderPathOf(source, style)); });
        }
        trap.run(156, [&] { require(document).invoke(QStringLiteral("Close"), {}); });
        document.reset();  // 158
      }                    // 160

      trap.run(162, [&] { require(application).invoke(QStringLiteral("quit"), {}); });
      application.reset();  // 164
      trap.run(166, [&] { view.setMousePointer(platform::pointer::kDefault); });
      trap.run(168, [&] { view.setProgressValue(0); });
      trap.run(170, [&] { view.setProgressText(QStringLiteral("Progress Bar")); });
      trap.run(172, [&] { context_.message(QStringLiteral("Done.")); });
    } else {
      trap.run(174, [&] { context_.message(QStringLiteral("Folder does not exist. Please select another folder.")); });
    }
  } else {
    trap.run(176, [&] { context_.message(QStringLiteral("No files added.")); });
  }
  converting_ = false;  // 178
}

void ConversionRun::abandon() {
  if (context_.services.automation) context_.services.automation->shutdown();
}

}  // namespace convert
