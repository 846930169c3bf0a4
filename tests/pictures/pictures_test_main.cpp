#include <gtest/gtest.h>

#include <QGuiApplication>

// Pictures with text need the GUI side of Qt; no window system is used.
int main(int argc, char** argv) {
    // Also when the test list is collected at build time, without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
