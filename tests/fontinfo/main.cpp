// The inspector's tests need a QGuiApplication for Qt's font database (the
// real-registry tests). Without a chosen platform it runs offscreen, so that
// listing the tests at build time needs no display either.
#include <gtest/gtest.h>
#include <QGuiApplication>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
