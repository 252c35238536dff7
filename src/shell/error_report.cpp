/*
 * Builds the text of the "Application Error" box and shows it through the platform dialogs.
 */
#include "shell/error_report.h"

#include "shell/constants.h"

namespace shell {

// The location already ends with a blank, so "at line" follows it directly. Two carriage returns
// separate the request to email a screenshot to the support address.
QString errorReportText(const QString& description, const QString& location, int step) {
  return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") + QString::number(step) +
         QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ") + kSupportEmail;
}

void ErrorReport::show(const QString& description, const QString& location, int step) {
  dialogs_.messageBox(errorReportText(description, location, step), platform::MessageButtons::Ok,
                      platform::MessageIcon::Exclamation, QStringLiteral("Application Error"));
}

}  // namespace shell
