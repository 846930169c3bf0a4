// What the window tells the pilot beyond the fixed layout: the slider values in tool tips, and
// where the source bitmaps are found.

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QToolTip>

#include "ui/window_icon.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

using EverydayTest = UiTest;

// The tip follows the value however it changes; units only where the value surely has one.
TEST_F(EverydayTest, SliderTipShowsItsValue) {
    StartForm();
    const struct {
        const char* slider;
        int value;
        const char* tip;
    } cases[] = {
        {"Slider1", 70000, "70000"},  {"Slider2", 3, "3"},         {"Slider3", 0, "0"},
        {"Slider4", -5, "-5\u00b0C"}, {"Slider5", 950, "950 hPa"}, {"Slider6", 100, "100%"},
        {"Slider7", 75, "75"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slider);
        QSlider* slider = Child<QSlider>(c.slider);
        slider->setValue(c.value);
        EXPECT_EQ(slider->toolTip(), QString::fromUtf8(c.tip));
    }

    // From the keyboard, and while the thumb is dragged: the tip shows beside the pointer.
    QSlider* wind = Child<QSlider>("Slider7");
    wind->setValue(10);
    wind->setFocus();
    QTest::keyClick(wind, Qt::Key_PageUp);
    EXPECT_EQ(wind->toolTip(), "15");

    QStyleOptionSlider option;
    option.initFrom(wind);
    option.orientation = wind->orientation();
    option.minimum = wind->minimum();
    option.maximum = wind->maximum();
    option.sliderPosition = wind->sliderPosition();
    option.sliderValue = wind->value();
    const QRect thumb =
        wind->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, wind);
    QTest::mousePress(wind, Qt::LeftButton, {}, thumb.center());
    QTest::mouseMove(wind, thumb.center() + QPoint(40, 0));
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(), QString::number(wind->value()));
    EXPECT_GT(wind->value(), 15);
    QTest::mouseRelease(wind, Qt::LeftButton, {}, thumb.center() + QPoint(40, 0));
    QToolTip::hideText();
}

// The current folder first, then the program folder; when neither holds a bitmap, the message
// names both folders.
TEST_F(EverydayTest, SourceBitmapsComeFromTheProgramFolderWhenTheCurrentHasNone) {
    QTemporaryDir current;
    ASSERT_TRUE(QDir::setCurrent(current.path()));
    MakeForm();
    EXPECT_FALSE(form_->Start());
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].second.contains(QDir::toNativeSeparators(current.path())))
        << messages_[0].second.toStdString();
    EXPECT_TRUE(messages_[0].second.contains(
        QDir::toNativeSeparators(QString::fromStdString(ProgramFolder()))))
        << messages_[0].second.toStdString();
    messages_.clear();
    end_statuses_.clear();

    for (const char* name : kSourceNames) {
        ASSERT_TRUE(QFile::copy(QDir(SourceFolder()).filePath(name), ProgramFile(name)));
    }
    const std::vector<Draw> script = {{1, 1210, 5}, {1, 1210, 6}, {1, 1210, 7},
                                      {1, 1210, 8}, {1, 1210, 9}, {1, 1210, 10}};
    const MapSet maps = StartForm(script).Maps();
    EXPECT_EQ(maps.clouds, ExpectedPiece(0, 5, 6));
    EXPECT_EQ(maps.visibility, ExpectedPiece(2, 9, 10));
    EXPECT_TRUE(end_statuses_.empty());
}

#ifndef _WIN32
// GO with a simulator registered whose themes folder is missing: the message names the folder,
// and nothing is written.
TEST_F(EverydayTest, MissingThemesFolderOfTheSimulatorIsNamed) {
    QTemporaryDir prefix;
    QDir(prefix.path()).mkpath("drive_c/FS9");
    QDir(prefix.path()).mkpath("dosdevices");
    ASSERT_TRUE(QFile::link("../drive_c", prefix.filePath("dosdevices/c:")));
    QFile registry(prefix.filePath("system.reg"));
    ASSERT_TRUE(registry.open(QIODevice::WriteOnly));
    registry.write(
        "WINE REGISTRY Version 2\n"
        "[Software\\\\Microsoft\\\\Microsoft Games\\\\Flight Simulator\\\\9.0]\n"
        "\"exe Path\"=\"C:\\\\FS9\"\n");
    registry.close();
    const QByteArray empty_prefix = qgetenv("WINEPREFIX");
    qputenv("WINEPREFIX", prefix.path().toLocal8Bit());

    StartForm();
    QTest::keyClicks(Child<QLineEdit>("Text1"), "storm");
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    qputenv("WINEPREFIX", empty_prefix);

    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, QMessageBox::Critical);
    // The folder itself, not only the theme's path inside it.
    EXPECT_TRUE(
        messages_[0].second.contains('"' + prefix.filePath("drive_c/FS9/Weather/Themes") + '"'))
        << messages_[0].second.toStdString();
    EXPECT_EQ(end_statuses_, std::vector<int>{1});
    EXPECT_EQ(QDir(QString::fromStdString(ProgramFolder())).entryList(QDir::Files),
              QStringList{"Muster.bmp"});
}
#endif

// The icon the window manager shows, at the sizes it asks for.
TEST_F(EverydayTest, IconComesAtTheUsualSizes) {
    const QIcon icon = NimbrelIcon();
    for (const int size : {16, 32, 48, 64}) {
        SCOPED_TRACE(size);
        const QImage image = icon.pixmap(size, size).toImage();
        ASSERT_EQ(image.size(), QSize(size, size));
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corner";
        EXPECT_EQ(image.pixel(size / 2, size * 9 / 16), qRgb(255, 255, 255)) << "the cloud";
    }
}

}  // namespace
}  // namespace nimbrel::test
