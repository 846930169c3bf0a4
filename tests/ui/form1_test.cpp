/*
 * Checks the main window Form1 as the pilot sees it: fixed size and title, each control's class,
 * place and text, slider ranges and steps, and when GO is enabled. It also checks how the three
 * map previews are cut from their source bitmaps, enlarged under a crosshair, and changed by
 * clicks in "Matrix" and "Global" mode. Random draws come from a script given to StartForm, and
 * random_->draws() records what was asked, so the order and ranges of draws are checked along with
 * the maps. MakeForm builds the window without starting it; StartForm also starts it, cutting the
 * maps.
 */
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>

#include "pictures/bitmap_loader.h"
#include "ui/legends.h"
#include "ui/map_preview.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

using Form1Test = UiTest;

// Equal minimum and maximum sizes keep the window at 764 × 592; without a maximise hint the title
// bar offers no way to enlarge it.
TEST_F(Form1Test, WindowIsFixedTitledAndCannotBeMaximised) {
    Form1& form = StartForm();
    EXPECT_EQ(form.windowTitle(), "FS Nimbrel 1.0a");
    EXPECT_EQ(form.size(), QSize(764, 592));
    EXPECT_EQ(form.minimumSize(), form.maximumSize());
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

// Every control where the pilot expects it, with its text, in the inner area's coordinates.
TEST_F(Form1Test, ControlsSitAtTheirPlacesWithTheirTexts) {
    MakeForm();
    const struct {
        const char* name;
        const char* kind;
        const char* text;
        QRect rect;
    } controls[] = {
        {"Label3", "QLabel", "Clouds", {160, 16, 41, 17}},
        {"Label4", "QLabel", "Height of Clouds", {352, 16, 81, 17}},
        {"Label2", "QLabel", "Visibility", {592, 16, 41, 17}},
        {"Picture4", "nimbrel::LegendPicture", "", {52, 24, 25, 209}},
        {"Picture20", "nimbrel::MapPreview", "", {80, 32, 201, 201}},
        {"Picture21", "nimbrel::MapPreview", "", {296, 32, 201, 201}},
        {"Picture22", "nimbrel::MapPreview", "", {512, 32, 201, 201}},
        {"Picture5", "nimbrel::LegendPicture", "", {71, 237, 649, 17}},
        {"Option1", "QRadioButton", "Matrix", {72, 280, 81, 25}},
        {"Option2", "QRadioButton", "Global", {72, 304, 73, 33}},
        {"Option3", "QRadioButton", "Paint", {72, 336, 81, 25}},
        {"Command1", "QPushButton", "GO", {64, 376, 65, 161}},
        {"Label1", "QLabel", "Minimal visibility", {240, 278, 81, 17}},
        {"Check3", "QCheckBox", "unlimited", {345, 269, 81, 33}},
        {"Slider1", "QSlider", "", {168, 296, 249, 33}},
        {"Label5", "QLabel", "Thunderstorm probability", {248, 336, 129, 17}},
        {"Slider2", "QSlider", "", {168, 352, 249, 33}},
        {"Label6", "QLabel", "Precipitation probability", {248, 392, 113, 15}},
        {"Slider3", "QSlider", "", {168, 408, 249, 33}},
        {"Label7", "QLabel", "Average temperature", {512, 280, 113, 17}},
        {"Check1", "QCheckBox", "different", {640, 280, 81, 17}},
        {"Slider4", "QSlider", "", {456, 296, 249, 33}},
        {"Label8", "QLabel", "Average barometric pressure", {496, 336, 145, 17}},
        {"Check2", "QCheckBox", "different", {640, 336, 65, 17}},
        {"Slider5", "QSlider", "", {456, 352, 249, 33}},
        {"Label13", "QLabel", "Wind", {519, 392, 41, 15}},
        {"Check4", "QCheckBox", "turbulent", {576, 392, 81, 14}},
        {"Slider7", "QSlider", "", {456, 408, 249, 33}},
        {"Label9", "QLabel", "Scale height of clouds", {560, 456, 113, 15}},
        {"Slider6", "QSlider", "", {512, 472, 193, 33}},
        {"Text1", "QLineEdit", "", {176, 472, 81, 19}},
        {"Label10", "QLabel", ".WTB", {260, 475, 31, 15}},
        {"Label11", "QLabel", "Title", {320, 456, 41, 14}},
        {"Text2", "QLineEdit", "", {312, 472, 155, 19}},
        {"Label12", "QLabel", "Description", {184, 504, 153, 14}},
        {"Text3", "QLineEdit", "", {176, 520, 521, 19}},
        {"Check5", "QCheckBox", "Thumbnail drawn from the clouds", {176, 552, 241, 17}},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.name);
        QWidget* widget = Child<QWidget>(c.name);
        ASSERT_NE(widget, nullptr);
        // The class name tells the previews and legends apart from plain widgets placed at the
        // same spots.
        EXPECT_STREQ(widget->metaObject()->className(), c.kind);
        EXPECT_EQ(widget->geometry(), c.rect);
        QString text;
        if (auto* label = qobject_cast<QLabel*>(widget)) text = label->text();
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) text = button->text();
        if (auto* line = qobject_cast<QLineEdit*>(widget)) text = line->text();
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        if (qobject_cast<QLabel*>(widget) || qobject_cast<QCheckBox*>(widget) ||
            qobject_cast<QRadioButton*>(widget)) {
            // A label, check box or radio button narrower than its size hint would clip its text.
            EXPECT_LE(widget->sizeHint().width(), widget->width()) << "text cut off";
        }
    }
    // A sunken two-pixel border around each preview leaves an inner area of 197 x 197.
    auto* preview = Child<MapPreview>("Picture21");
    EXPECT_EQ(preview->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(preview->contentsRect(), QRect(2, 2, 197, 197));
}

TEST_F(Form1Test, ControlsStartWithTheirStartValues) {
    MakeForm();
    const struct {
        const char* name;
        int minimum, maximum, value;
    } sliders[] = {
        {"Slider1", 100, 70000, 10000}, {"Slider2", 0, 10, 0},        {"Slider3", 0, 10, 0},
        {"Slider4", -30, 30, 20},       {"Slider5", 950, 1100, 1025}, {"Slider6", 1, 100, 50},
        {"Slider7", 0, 75, 10},
    };
    for (const auto& s : sliders) {
        SCOPED_TRACE(s.name);
        auto* slider = Child<QSlider>(s.name);
        EXPECT_EQ(slider->orientation(), Qt::Horizontal);
        EXPECT_EQ(slider->minimum(), s.minimum);
        EXPECT_EQ(slider->maximum(), s.maximum);
        EXPECT_EQ(slider->value(), s.value);
    }
    const struct {
        const char* name;
        bool checked;
    } boxes[] = {{"Check1", true},  {"Check2", true},  {"Check3", false},  {"Check4", false},
                 {"Check5", false}, {"Option1", true}, {"Option2", false}, {"Option3", false}};
    for (const auto& b : boxes) {
        EXPECT_EQ(Child<QAbstractButton>(b.name)->isChecked(), b.checked) << b.name;
    }
    EXPECT_FALSE(Child<QPushButton>("Command1")->isEnabled());
    // The start values of all controls together must equal the default ThemeSettings.
    EXPECT_EQ(form_->Settings(), ThemeSettings{});

    // Text boxes take text of any length, beyond a line edit's usual limit.
    const QString long_text(40000, QLatin1Char('w'));
    Child<QLineEdit>("Text3")->setText(long_text);
    EXPECT_EQ(form_->Settings().description.size(), 40000u);
}

// Arrow keys step by 1 and page keys by 5, Slider1 too despite its wide range.
TEST_F(Form1Test, SlidersStepByOneAndFive) {
    StartForm();
    for (int i = 1; i <= 7; ++i) {
        const QByteArray name = "Slider" + QByteArray::number(i);
        SCOPED_TRACE(name.constData());
        auto* slider = Child<QSlider>(name.constData());
        const int start = slider->value();
        QTest::keyClick(slider, Qt::Key_Right);
        // From the start value: Right adds 1, PageUp 5 more, Left takes 1 back, ending at start +
        // 5.
        EXPECT_EQ(slider->value(), start + 1);
        QTest::keyClick(slider, Qt::Key_PageUp);
        EXPECT_EQ(slider->value(), start + 6);
        QTest::keyClick(slider, Qt::Key_Left);
        EXPECT_EQ(slider->value(), start + 5);
    }
}

TEST_F(Form1Test, OptionButtonsFormOneGroup) {
    StartForm();
    auto* matrix = Child<QRadioButton>("Option1");
    auto* global = Child<QRadioButton>("Option2");
    QTest::mouseClick(global, Qt::LeftButton);
    EXPECT_TRUE(global->isChecked());
    EXPECT_FALSE(matrix->isChecked());
    auto* paint = Child<QRadioButton>("Option3");
    QTest::mouseClick(paint, Qt::LeftButton);
    EXPECT_TRUE(paint->isChecked());
    EXPECT_FALSE(global->isChecked());
    QTest::mouseClick(matrix, Qt::LeftButton);
    EXPECT_TRUE(matrix->isChecked());
    EXPECT_FALSE(global->isChecked());
    EXPECT_FALSE(paint->isChecked());
}

// Any change of the file name enables GO, also one back to empty; nothing disables it.
TEST_F(Form1Test, TypingAFileNameEnablesGoForGood) {
    StartForm();
    auto* go = Child<QPushButton>("Command1");
    auto* name = Child<QLineEdit>("Text1");
    QTest::keyClicks(Child<QLineEdit>("Text2"), "a title");
    EXPECT_FALSE(go->isEnabled());
    // GO follows edits of Text1 only; typing into the title above left it disabled.
    QTest::keyClick(name, Qt::Key_S);
    EXPECT_TRUE(go->isEnabled());
    // Backspace empties the name, and GO stays enabled even so.
    QTest::keyClick(name, Qt::Key_Backspace);
    EXPECT_EQ(name->text(), "");
    EXPECT_TRUE(go->isEnabled());
}

// Six draws 1..1210, x before y, in the order clouds, cloud height, visibility; each map the
// piece of its own source bitmap; the box's 65th column and row stay button face.
TEST_F(Form1Test, StartCutsThreeMapsFromTheirBitmaps) {
    // Draws come in x, y pairs per map, so the pairs are (1, 1210), (600, 17) and (1210, 999);
    // both ends of 1..1210 are covered.
    const std::vector<Draw> script = {{1, 1210, 1},  {1, 1210, 1210}, {1, 1210, 600},
                                      {1, 1210, 17}, {1, 1210, 1210}, {1, 1210, 999}};
    Form1& form = StartForm(script);
    // Exactly these six draws with these ranges, in this order.
    EXPECT_EQ(random_->draws(), script);
    const MapSet maps = form.Maps();
    EXPECT_EQ(maps.clouds, ExpectedPiece(0, 1, 1210));
    EXPECT_EQ(maps.cloud_height, ExpectedPiece(1, 600, 17));
    EXPECT_EQ(maps.visibility, ExpectedPiece(2, 1210, 999));
    const QRgb face = form.palette().color(QPalette::Button).rgb();
    for (const MapKind map : kMapKinds) {
        const QImage& box = form.MapBox(map);
        ASSERT_EQ(box.size(), QSize(65, 65));
        for (int k = 0; k < 65; ++k) {
            // Only 64 × 64 is map; the 65th column and row of each box keep the button face
            // colour.
            EXPECT_EQ(box.pixel(64, k), face);
            EXPECT_EQ(box.pixel(k, 64), face);
        }
    }
}

// The preview shows map cell (i, j) as a block of about 3 x 3 pixels, and the crosshair on top:
// the vertical lines first, so (101, 100) ends black and (100, 101) button face.
TEST_F(Form1Test, PreviewEnlargesTheMapUnderACrosshair) {
    // Only the clouds map is checked, so two draws are scripted here.
    Form1& form = StartForm({{1, 1210, 40}, {1, 1210, 700}});
    const QImage& image = Child<MapPreview>("Picture20")->image();
    const QRgb black = form.palette().color(QPalette::ButtonText).rgb();
    const QRgb face = form.palette().color(QPalette::Button).rgb();
    ASSERT_NE(black, face);
    const WeatherMap clouds = form.Maps().clouds;
    // Pixels in the middle of the blocks of cells 0, 16 and 60.
    for (const auto& [px, cell] : {std::pair{1, 0}, {50, 16}, {186, 60}}) {
        // Along row 1 and column 1, each pixel must show the map colour of the cell under it.
        EXPECT_EQ(ToMapColour(image.pixel(px, 1)), clouds.At(cell, 0)) << px;
        EXPECT_EQ(ToMapColour(image.pixel(1, px)), clouds.At(0, cell)) << px;
    }
    const struct {
        int x, y;
        QRgb colour;
    } cross[] = {
        {100, 90, black},  {100, 110, black}, {101, 90, face},   {101, 110, face},
        {90, 100, black},  {110, 100, black}, {90, 101, face},   {110, 101, face},
        {101, 100, black}, {100, 101, face},  {100, 100, black}, {101, 101, face},
    };
    // Lines at 100 are black and at 101 button face; horizontals drawn last win where they cross,
    // so (101, 100) is black and (100, 101) face.
    for (const auto& p : cross) EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
}

// "Matrix": any button re-cuts only the clicked map, with draws 1..1215; the position is ignored.
TEST_F(Form1Test, MatrixClickCutsANewPieceForThatMapOnly) {
    // Six start draws all give 5, so every map starts from the same piece and any change comes
    // from the click.
    const std::vector<Draw> start(6, {1, 1210, 5});
    const struct {
        const char* preview;
        int map;
        Qt::MouseButton button;
        Qt::KeyboardModifiers keys;
        int ox, oy;
    } clicks[] = {
        {"Picture20", 0, Qt::LeftButton, Qt::NoModifier, 1215, 1215},
        {"Picture21", 1, Qt::RightButton, Qt::ShiftModifier, 1, 1215},
        {"Picture22", 2, Qt::MiddleButton, Qt::ControlModifier, 777, 1},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.preview);
        std::vector<Draw> script = start;
        // The click adds exactly one x and one y draw, in the wider range 1..1215.
        script.push_back({1, 1215, click.ox});
        script.push_back({1, 1215, click.oy});
        Form1& form = StartForm(script);
        const MapSet before = form.Maps();
        // The same position (30, 170) for all three with different buttons and modifiers shows
        // that neither matters.
        QTest::mouseClick(Child<MapPreview>(click.preview), click.button, click.keys, {30, 170});
        // The recorded draws equal the script, so the click took exactly two draws.
        EXPECT_EQ(random_->draws(), script);
        const MapSet after = form.Maps();
        const WeatherMap* maps_before[] = {&before.clouds, &before.cloud_height,
                                           &before.visibility};
        const WeatherMap* maps_after[] = {&after.clouds, &after.cloud_height, &after.visibility};
        for (int m = 0; m < 3; ++m) {
            if (m == click.map) {
                EXPECT_EQ(*maps_after[m], ExpectedPiece(m, click.ox, click.oy));
            } else {
                EXPECT_EQ(*maps_after[m], *maps_before[m]) << "map " << m;
            }
        }
        // The preview shows the new piece.
        const QImage& image = Child<MapPreview>(click.preview)->image();
        // The preview's top-left pixel shows cell (0, 0) of the new piece.
        EXPECT_EQ(ToMapColour(image.pixel(1, 1)), maps_after[click.map]->At(0, 0));
    }
}

// "Global": the colour under the cursor, crosshair pixels included, fills the whole map.
TEST_F(Form1Test, GlobalClickFillsTheMapWithTheColourUnderTheCursor) {
    enum class Under { MapCell, BlackLine, LightLine };
    const struct {
        QPoint position;  // in the inner area
        Under under;
    } clicks[] = {
        {{50, 26}, Under::MapCell},  // the block of cell (16, 8)
        {{101, 100}, Under::BlackLine},
        {{100, 101}, Under::LightLine},
    };
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.position.x());
        // Only the first two pairs of the six start draws are scripted.
        Form1& form = StartForm({{1, 1210, 300}, {1, 1210, 400}, {1, 1210, 500}, {1, 1210, 600}});
        QTest::mouseClick(Child<QRadioButton>("Option2"), Qt::LeftButton);
        const MapSet before = form.Maps();
        const std::uint32_t expected =
            click.under == Under::MapCell ? before.cloud_height.At(16, 8)
            : click.under == Under::BlackLine
                ? ToMapColour(form.palette().color(QPalette::ButtonText).rgb())
                : ToMapColour(form.palette().color(QPalette::Button).rgb());
        auto* preview = Child<MapPreview>("Picture21");

        // The two-pixel frame shifts inner-area positions by (2, 2) to widget coordinates.
        QTest::mouseClick(preview, Qt::RightButton, Qt::NoModifier, click.position + QPoint(2, 2));

        // Every cell takes the colour under the cursor, even a crosshair's black or face.
        WeatherMap filled;
        filled.Fill(expected);
        EXPECT_EQ(form.Maps().cloud_height, filled);
        EXPECT_EQ(form.Maps().clouds, before.clouds);
        EXPECT_EQ(form.Maps().visibility, before.visibility);
        if (click.under == Under::BlackLine) {
            // Black text colour turned into a map colour must read as level 0 here.
            EXPECT_EQ(BlueLevel(expected), 0);
        }
        // Redrawn from the map right away.
        EXPECT_EQ(ToMapColour(preview->image().pixel(5, 190)), expected);
        // Six draws from starting; a Global click adds none.
        EXPECT_EQ(random_->draws().size(), 6u) << "a Global click draws nothing";
    }
}

TEST_F(Form1Test, LegendsAreDrawnOnTheirLightBackground) {
    MakeForm();
    const QImage& strip = Child<LegendPicture>("Picture5")->image();
    const QImage& scale = Child<LegendPicture>("Picture4")->image();
    // Legend images match their widget sizes, 649 × 17 for the strip.
    ASSERT_EQ(strip.size(), QSize(649, 17));
    const struct {
        const QImage* image;
        int x, y;
        QRgb colour;
    } pixels[] = {
        {&strip, 0, 0, kLegendBackground},  {&strip, 9, 7, qRgb(0, 0, 0)},
        {&strip, 52, 3, qRgb(49, 49, 49)},  {&strip, 159, 12, qRgb(214, 214, 214)},
        {&strip, 289, 8, qRgb(49, 49, 49)}, {&strip, 349, 8, qRgb(214, 214, 214)},
        {&strip, 507, 8, qRgb(49, 49, 49)}, {&strip, 567, 8, qRgb(214, 214, 214)},
        {&strip, 52, 2, kLegendBackground}, {&strip, 52, 13, kLegendBackground},
        {&scale, 24, 0, kLegendBackground}, {&scale, 20, 8, qRgb(0, 0, 0)},
        {&scale, 20, 207, qRgb(0, 0, 0)},   {&scale, 20, 120, qRgb(0, 0, 0)},
    };
    for (const auto& p : pixels) {
        EXPECT_EQ(p.image->pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    // Some ink where the words stand: the scale's text left of the bar, and each strip word.
    auto inked = [](const QImage& image, QRect area) {
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != kLegendBackground) return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(inked(scale, {0, 40, 15, 130}));
    // One 12 × 15 area per word of the strip; each must hold some ink.
    for (int x : {18, 82, 169, 247, 363, 468, 581}) {
        EXPECT_TRUE(inked(strip, {x, 0, 12, 15})) << "word at " << x;
    }
}

}  // namespace
}  // namespace nimbrel::test
