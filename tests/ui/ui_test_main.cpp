#include <gtest/gtest.h>

#include <QApplication>
#include <QFont>
#include <QTemporaryDir>

int main(int argc, char** argv) {
    // Also when the test list is collected at build time, without the test's environment.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef NIMBREL_TEST_FONT_FOLDER
    // Qt for Windows on the offscreen platform finds fonts in a folder only.
    if (qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR")) {
        qputenv("QT_QPA_FONTDIR", NIMBREL_TEST_FONT_FOLDER);
    }
#endif
    // An empty Wine prefix names no simulator, so themes go to the program folder.
    QTemporaryDir wine_prefix;
    qputenv("WINEPREFIX", wine_prefix.path().toLocal8Bit());
#ifdef NIMBREL_TEST_SCALE_FACTOR
    // The display scaling a test program runs at, set before the application starts.
    qputenv("QT_SCALE_FACTOR", NIMBREL_TEST_SCALE_FACTOR);
#endif
    QApplication app(argc, argv);
#ifdef NIMBREL_TEST_FONT_FOLDER
    // Its fonts are those of the folder alone, without the system's font for dialogs; Wine's
    // windows platform shows programs in Tahoma 8 pt.
    QApplication::setFont(QFont(QStringLiteral("Tahoma"), 8));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
