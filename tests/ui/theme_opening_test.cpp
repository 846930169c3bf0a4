// Opening a theme in the window: dropped on a preview, dropped anywhere on the window, or chosen
// with Ctrl+O, a theme fills the maps (one step back), the sliders, the boxes and the texts; a
// damaged one changes nothing and is named.

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cstdint>
#include <span>
#include <vector>

#include "theme/format.h"
#include "theme/generation.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"
#include "ui/map_preview.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

WeatherMap Grey(int left, int right, bool split_rows) {
    WeatherMap map;
    for (int y = 0; y < WeatherMap::kSize; ++y) {
        for (int x = 0; x < WeatherMap::kSize; ++x) {
            const int level = (split_rows ? y : x) < 32 ? left : right;
            map.Set(x, y, static_cast<std::uint32_t>(level) * 0x010101u);
        }
    }
    return map;
}

class ThemeOpeningTest : public UiTest {
  protected:
    // Cumulus in the west, thin stratus in the east; higher clouds in the north; better sight in
    // the west. Most sliders and boxes away from their start values; "unlimited" stays off and
    // the pressure's "different" on, which ties the visibility map to its levels.
    static MapSet StormMaps() {
        return {Grey(214, 49, false), Grey(181, 66, true), Grey(66, 156, false)};
    }
    static ThemeSettings StormSettings() {
        ThemeSettings settings;
        settings.minimal_visibility = 2500;
        settings.average_temperature = -7;
        settings.average_pressure = 990;
        settings.cloud_height_scale = 80;
        settings.wind = 33;
        settings.temperature_different = 0;
        settings.turbulent = 1;
        return settings;
    }

    // storm.wtb as GO writes it, with its descriptor in Windows-1252 beside it.
    QString WriteStormTheme() {
        const ThemeSettings settings = StormSettings();
        SeededRandom random(4711);
        GenerationState state = BeginGeneration(settings, random);
        const ThemeBytes bytes = BuildTheme(StormMaps(), settings, state, random);
        const QString path = themes_.filePath("storm.wtb");
        WriteAll(path, QByteArray(reinterpret_cast<const char*>(bytes.data.get()),
                                  static_cast<qsizetype>(bytes.size)));
        WriteAll(themes_.filePath("storm.wt"),
                 "[Main]\r\nTitle = \"F\xF6hn \xFC"
                 "ber den Alpen\"\r\nDescription = \"Squall line \x97 40 kt\"\r\n"
                 "Version = 9.00\r\n");
        return path;
    }

    QTemporaryDir themes_;
};

enum class Road { DropOnPreview, DropOnWindow, DropOnTextBox, CtrlO };

// However it comes, the theme fills the maps and the controls, and one Ctrl+Z brings the three
// earlier maps back.
TEST_F(ThemeOpeningTest, ThemeFillsMapsAndControlsAndOneUndoTakesItBack) {
    const struct {
        const char* what;
        Road road;
    } cases[] = {
        {"dropped on the visibility preview", Road::DropOnPreview},
        {"dropped on a label of the window", Road::DropOnWindow},
        {"dropped on the description box", Road::DropOnTextBox},
        {"chosen with Ctrl+O", Road::CtrlO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString storm = WriteStormTheme();
        StartForm();
        const MapSet before = form_->Maps();
        QStringList asked;
        form_->SetOpenFileChooser([&](const QString& folder) {
            asked.append(folder);
            return storm;
        });
        switch (c.road) {
            case Road::DropOnPreview:
                ASSERT_TRUE(DropFile(Child<MapPreview>("Picture22"), storm));
                break;
            case Road::DropOnWindow:
                ASSERT_TRUE(DropFile(Child<QLabel>("Label12"), storm));
                break;
            case Road::DropOnTextBox:
                ASSERT_TRUE(DropFile(Child<QLineEdit>("Text3"), storm));
                break;
            case Road::CtrlO:
                form_->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
                QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
                EXPECT_EQ(asked, QStringList{QString::fromStdString(ProgramFolder())});
                break;
        }
        EXPECT_TRUE(messages_.empty()) << messages_.front().second.toStdString();

        EXPECT_EQ(form_->Maps().clouds, Grey(214, 49, false));
        EXPECT_EQ(form_->Maps().visibility, Grey(66, 156, false));
        // The cloud heights may come back as other levels that make the same theme; their shape
        // is that of the file: higher in the north, lower in the south.
        const WeatherMap& heights = form_->Maps().cloud_height;
        const int north = BlueLevel(heights.At(0, 0));
        const int south = BlueLevel(heights.At(0, 63));
        EXPECT_GT(north, south);
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                ASSERT_EQ(BlueLevel(heights.At(x, y)), y < 32 ? north : south) << x << "," << y;
            }
        }
        // The preview shows the map it now holds.
        EXPECT_EQ(Child<MapPreview>("Picture20")->image().pixel(5, 5), qRgb(214, 214, 214));

        const struct {
            const char* name;
            int value;
        } sliders[] = {{"Slider1", 2500}, {"Slider2", 0},   {"Slider3", 0},
                       {"Slider4", -7},   {"Slider5", 990}, {"Slider7", 33}};
        for (const auto& slider : sliders) {
            EXPECT_EQ(Child<QSlider>(slider.name)->value(), slider.value) << slider.name;
        }
        EXPECT_FALSE(Child<QCheckBox>("Check1")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>("Check2")->isChecked());
        EXPECT_FALSE(Child<QCheckBox>("Check3")->isChecked());
        EXPECT_TRUE(Child<QCheckBox>("Check4")->isChecked());
        EXPECT_EQ(Child<QLineEdit>("Text1")->text(), "storm");
        EXPECT_EQ(Child<QLineEdit>("Text2")->text(), QString::fromUtf8("Föhn über den Alpen"));
        EXPECT_EQ(Child<QLineEdit>("Text3")->text(), QString::fromUtf8("Squall line — 40 kt"));
        EXPECT_TRUE(Child<QPushButton>("Command1")->isEnabled()) << "the name enables GO";

        ASSERT_EQ(form_->UndoStack().count(), 1);
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
        QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(form_->Maps(), before);
    }
}

// A theme that cannot be read is named with the reason, and the window stays as it was.
TEST_F(ThemeOpeningTest, DamagedThemeIsNamedAndChangesNothing) {
    QByteArray whole;
    {
        QFile file(WriteStormTheme());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        whole = file.readAll();
    }
    QByteArray wrong_header = whole;
    wrong_header[0] = static_cast<char>(wrong_header[0] ^ 0x5A);
    const QString cut = themes_.filePath("cut.wtb");
    const QString header = themes_.filePath("header.wtb");
    WriteAll(cut, whole.left(1000));
    WriteAll(header, wrong_header);
    const QString missing = themes_.filePath("missing.wtb");

    const struct {
        const QString* path;
        Road road;
        std::string reason;
    } cases[] = {
        {&cut, Road::DropOnPreview, "offset "},
        {&header, Road::DropOnWindow, "offset 0:"},
        {&header, Road::DropOnTextBox, "offset 0:"},
        {&missing, Road::CtrlO, MissingFileReason()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path->toStdString());
        messages_.clear();
        StartForm();
        Child<QSlider>("Slider4")->setValue(12);
        const MapSet before = form_->Maps();
        const ThemeSettings settings = form_->Settings();
        form_->SetOpenFileChooser([&](const QString&) { return *c.path; });
        switch (c.road) {
            case Road::DropOnPreview:
                ASSERT_TRUE(DropFile(Child<MapPreview>("Picture20"), *c.path));
                break;
            case Road::DropOnWindow:
                ASSERT_TRUE(DropFile(form_.get(), *c.path));
                break;
            case Road::DropOnTextBox:
                ASSERT_TRUE(DropFile(Child<QLineEdit>("Text1"), *c.path));
                break;
            case Road::CtrlO:
                form_->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
                QTest::keyClick(form_.get(), Qt::Key_O, Qt::ControlModifier);
                break;
        }
        ASSERT_EQ(messages_.size(), 1u);
        const std::string told = messages_[0].second.toStdString();
        // As given, or with Windows separators where the file error shows it so.
        const bool named =
            told.find(c.path->toStdString()) != std::string::npos ||
            told.find(QDir::toNativeSeparators(*c.path).toStdString()) != std::string::npos;
        EXPECT_TRUE(named) << told;
        EXPECT_NE(told.find(c.reason), std::string::npos) << told;
        EXPECT_EQ(form_->Maps(), before);
        EXPECT_EQ(form_->Settings(), settings);
        EXPECT_EQ(form_->UndoStack().count(), 0);
        EXPECT_FALSE(Child<QPushButton>("Command1")->isEnabled());
    }
}

// A theme no run makes (changed by hand: every cell at 45 degrees, beyond any average temperature
// and its variation) opens as the nearest maps and settings, and the pilot is told so.
TEST_F(ThemeOpeningTest, ThemeChangedByHandOpensWithAWord) {
    const QByteArray made = ReadAll(WriteStormTheme());
    ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(made.constData()),
                            static_cast<std::size_t>(made.size())));
    std::vector<std::uint8_t> bytes(kMaxThemeFileSize);
    std::uint8_t* out = EncodeFirstHeader(bytes.data());
    out = EncodeWeatherBlock(out, theme.global);
    out = EncodeGridHeader(out);
    for (ThemeCell& cell : theme.cells) {
        cell.block.temperature = 45;
        out = EncodeWeatherBlock(out, cell.block);
    }
    const QString changed = themes_.filePath("changed.wtb");
    WriteAll(changed, QByteArray(reinterpret_cast<const char*>(bytes.data()), out - bytes.data()));

    StartForm();
    ASSERT_TRUE(DropFile(Child<MapPreview>("Picture21"), changed));
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0].first, QMessageBox::Information);
    EXPECT_EQ(messages_[0].second,
              QDir::toNativeSeparators(changed) +
                  " holds blocks the weather model does not make from any maps and settings "
                  "(another program's theme, or one changed by hand); the nearest maps and "
                  "settings come back instead");
    EXPECT_EQ(form_->Maps().clouds, Grey(214, 49, false));
    EXPECT_EQ(Child<QLineEdit>("Text1")->text(), "changed");
    EXPECT_EQ(form_->UndoStack().count(), 1);
}

// Off the previews only a theme is taken: a picture dropped on a label is refused there.
TEST_F(ThemeOpeningTest, PictureOffThePreviewsIsNotTaken) {
    QImage picture(64, 64, QImage::Format_RGB32);
    picture.fill(qRgb(90, 90, 90));
    const QString path = themes_.filePath("map.png");
    ASSERT_TRUE(picture.save(path));
    StartForm();
    const MapSet before = form_->Maps();
    EXPECT_FALSE(DropFile(Child<QLabel>("Label12"), path));
    EXPECT_EQ(form_->Maps(), before);
    EXPECT_TRUE(messages_.empty());
}

}  // namespace
}  // namespace nimbrel::test
