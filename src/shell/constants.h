#pragma once
// Names, addresses and file names of the product, kept in one place.
#include <QString>

namespace shell {

inline const QString kProductName = QStringLiteral("Tessavane");
inline const QString kSettingsApplication = QStringLiteral("Varnholt");
inline const QString kSettingsSection = QStringLiteral("Tessavane");

inline const QString kHomePageAddress = QStringLiteral("https://www.varnholt.example/tessavane/");
inline const QString kContactPageAddress = QStringLiteral("https://www.varnholt.example/contact/");
inline const QString kSupportEmail = QStringLiteral("support@varnholt.example");

// Files beside the program.
inline const QString kHandPointerFile = QStringLiteral("HAND-M.CUR");
inline const QString kDragIconFile = QStringLiteral("drag.ico");
inline const QString kSkinFolder = QStringLiteral("x");
inline const QString kSkinFile = QStringLiteral("o.cjs");
inline const QString kSamplesFolder = QStringLiteral("Samples");
inline const QString kSplashFolder = QStringLiteral("Splash");

// Keys of the settings the window's options and folder box are kept under.
// They live on in users' settings files, so their texts stay as the original
// form named them.
inline const QString kSaveToFolderKey = QStringLiteral("Option1");
inline const QString kSaveBesideSourceKey = QStringLiteral("Option2");
inline const QString kOutputFolderKey = QStringLiteral("Folder");

inline const QString kListColumnHeader = QStringLiteral("Photoshop File(s)");
inline constexpr int kListColumnWidthTwips = 7000;
inline constexpr int kTitleLengthLimit = 40;
// The system's button-face colour, applied by the skin step.
inline constexpr unsigned kButtonFaceColor = 0x8000000Fu;

}  // namespace shell
