// "Theme preview": opened by F5 and by "Preview", it shows `render`'s picture of the theme GO
// would write now and follows every change of the maps and the settings.

#include "ui/theme_preview.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <cstdint>
#include <span>

#include "pictures/theme_picture.h"
#include "theme/generation.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"
#include "ui/legends.h"
#include "ui/map_preview.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

const QPoint kBorder(MapPreview::kBorder, MapPreview::kBorder);

// What the panels show, as `render` colours them.
constexpr QRgb kNoClouds = qRgb(168, 204, 236);
constexpr QRgb kCumulusEightEighths = qRgb(152, 144, 104);  // 8/8
constexpr QRgb kZeroDegrees = qRgb(236, 236, 240);
constexpr QRgb kTwentyDegrees = qRgb(218, 138, 135);
constexpr QRgb kUnlimitedSight = qRgb(255, 255, 255);

class ThemePreviewTest : public UiTest {
  protected:
    // The window takes the keyboard, as when the pilot clicks it.
    static void Activate(QWidget* window) {
        window->activateWindow();
        for (int wait = 0; wait < 100 && QApplication::activeWindow() != window; ++wait) {
            QTest::qWait(10);
        }
        ASSERT_EQ(QApplication::activeWindow(), window);
    }

    // Opens the preview with F5 and waits for its first picture.
    ThemePreview* OpenWithF5() {
        Activate(form_.get());
        QTest::keyClick(form_.get(), Qt::Key_F5);
        ThemePreview* preview = form_->ThemePreviewWindow();
        EXPECT_NE(preview, nullptr);
        if (preview) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        }
        return preview;
    }

    // The drawing waiting for the event loop is done.
    static void Settle() { QCoreApplication::processEvents(); }

    // The colour of the middle of a cell of a panel (at cell (0, 0)'s corner no wind arrow stands).
    static QRgb CellColour(const ThemePreview& preview, ThemePanel panel, int x, int y) {
        return preview.picture().pixel(PanelCell(panel, x, y, preview.CellSize()).center());
    }

    void PressOn(MapKind map, QPoint inner) {
        QTest::mousePress(Preview(map), Qt::LeftButton, {}, inner + kBorder);
    }
    void DragTo(MapKind map, QPoint inner) {
        MapPreview* preview = Preview(map);
        QMouseEvent move(QEvent::MouseMove, QPointF(inner + kBorder),
                         QPointF(preview->mapToGlobal(inner + kBorder)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &move);
    }
    MapPreview* Preview(MapKind map) {
        const char* names[] = {"Picture20", "Picture21", "Picture22"};
        return Child<MapPreview>(names[static_cast<int>(map)]);
    }
};

// The preview of an edited window is, pixel for pixel, what `render` draws of the theme GO writes
// right after, and that theme is the one the seed makes: looking drew nothing from the source.
TEST_F(ThemePreviewTest, PictureIsRenderOfTheThemeGoWrites) {
    constexpr std::uint64_t kSeed = 77031;
    SeededRandom random(kSeed);
    StartFormWith(random);
    Child<QSlider>("Slider2")->setValue(6);  // thunderstorms
    Child<QSlider>("Slider3")->setValue(7);  // precipitation
    Child<QSlider>("Slider7")->setValue(42);
    Child<QCheckBox>("Check4")->setChecked(true);  // turbulent: the run's first draw
    QTest::keyClicks(Child<QLineEdit>("Text1"), "looked");
    QTest::mouseClick(Preview(MapKind::Clouds), Qt::LeftButton);  // a Matrix cut: two draws

    ThemePreview* preview = OpenWithF5();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowTitle(), "Theme preview");
    EXPECT_FALSE(preview->isModal());
    Settle();
    const QImage shown = preview->picture();
    const MapSet maps = form_->Maps();
    const ThemeSettings settings = form_->Settings();

    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(end_statuses_, std::vector<int>{0});
    const QByteArray written = ReadAll(ProgramFile("looked.wtb"));
    const ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(written.constData()),
                            static_cast<std::size_t>(written.size())));
    const QImage rendered = RenderThemePicture(theme, "looked.wtb", preview->CellSize());
    ASSERT_EQ(shown.size(), rendered.size());
    EXPECT_TRUE(shown.convertToFormat(QImage::Format_RGB32) == rendered) << "pictures differ";

    SeededRandom fresh(kSeed);
    for (int draw = 0; draw < 8; ++draw) fresh.Next();  // the start's cuts and the click's
    GenerationState state = BeginGeneration(settings, fresh);
    const ThemeBytes expected = BuildTheme(maps, settings, state, fresh);
    EXPECT_TRUE(written == QByteArray(reinterpret_cast<const char*>(expected.data.get()),
                                      static_cast<qsizetype>(expected.size)))
        << "GO wrote another theme than the seed makes";
}

// The picture follows a stroke while it is painted, a slider while it is dragged, the boxes,
// undo; the "Preview" button opens the same window.
TEST_F(ThemePreviewTest, PictureFollowsStrokesSlidersAndBoxesAsTheyHappen) {
    StartForm();
    Child<QCheckBox>("Check1")->setChecked(false);  // every cell at the average temperature
    QTest::mouseClick(Child<QPushButton>("Command2"), Qt::LeftButton);
    ThemePreview* preview = form_->ThemePreviewWindow();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->isVisible());
    QTest::mouseClick(Child<QRadioButton>("Option2"), Qt::LeftButton);
    QTest::mouseClick(Preview(MapKind::Clouds), Qt::LeftButton, {}, QPoint(101, 100) + kBorder);
    Settle();
    EXPECT_EQ(CellColour(*preview, ThemePanel::Clouds, 30, 32), kNoClouds) << "black: no clouds";

    // Painting heavy cumulus along row 32: shown before the button comes up.
    QTest::mouseClick(Child<LegendPicture>("Picture5"), Qt::LeftButton, {},
                      LegendSquareRect({MapKind::Clouds, 214}).center());
    PressOn(MapKind::Clouds, {18, 100});
    DragTo(MapKind::Clouds, {178, 100});
    Settle();
    EXPECT_EQ(CellColour(*preview, ThemePanel::Clouds, 30, 32), kCumulusEightEighths);
    EXPECT_EQ(CellColour(*preview, ThemePanel::Clouds, 30, 10), kNoClouds);
    QTest::mouseRelease(Preview(MapKind::Clouds), Qt::LeftButton, {}, QPoint(178, 100) + kBorder);

    EXPECT_EQ(CellColour(*preview, ThemePanel::Temperature, 0, 0), kTwentyDegrees);
    auto* temperature = Child<QSlider>("Slider4");
    temperature->setSliderDown(true);
    temperature->setSliderPosition(0);
    Settle();
    EXPECT_EQ(CellColour(*preview, ThemePanel::Temperature, 0, 0), kZeroDegrees)
        << "followed while dragged";
    temperature->setSliderDown(false);

    Child<QCheckBox>("Check3")->setChecked(true);
    Settle();
    EXPECT_EQ(CellColour(*preview, ThemePanel::Visibility, 5, 5), kUnlimitedSight);

    // The name is the picture's title: a new one is drawn as it is typed.
    const QImage named = preview->picture();
    QSignalSpy drawn(preview, &ThemePreview::pictureDrawn);
    QTest::keyClicks(Child<QLineEdit>("Text1"), "Front");
    Settle();
    EXPECT_EQ(drawn.count(), 1);
    EXPECT_NE(preview->picture(), named) << "the title stays the old name";

    // The main window's keys work in the preview too.
    Activate(preview);
    QTest::keyClick(preview, Qt::Key_Z, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(CellColour(*preview, ThemePanel::Clouds, 30, 32), kNoClouds) << "stroke undone";
}

// Changes faster than the picture is drawn are drawn once, and a closed preview draws nothing.
TEST_F(ThemePreviewTest, ChangesThatComeTogetherAreDrawnOnce) {
    StartForm();
    ThemePreview* preview = OpenWithF5();
    ASSERT_NE(preview, nullptr);
    Settle();
    QSignalSpy drawn(preview, &ThemePreview::pictureDrawn);
    auto* wind = Child<QSlider>("Slider7");
    for (int speed = 11; speed <= 40; ++speed) wind->setValue(speed);
    Child<QCheckBox>("Check2")->setChecked(false);
    EXPECT_EQ(drawn.count(), 0) << "nothing drawn before the event loop runs";
    Settle();
    EXPECT_EQ(drawn.count(), 1);

    preview->close();
    wind->setValue(5);
    Settle();
    EXPECT_EQ(drawn.count(), 1);
}

// It is drawn at the screen's density: one picture pixel to a device pixel, as `render --size`
// draws it at that many pixels per cell.
TEST_F(ThemePreviewTest, PictureIsDrawnAtTheScreensDensity) {
    StartForm();
    ThemePreview* preview = OpenWithF5();
    ASSERT_NE(preview, nullptr);
    Settle();
    const qreal ratio = preview->devicePixelRatioF();
    const struct {
        qreal ratio;
        int cell_size;
    } densities[] = {{1.0, 4}, {1.25, 5}, {1.5, 6}, {2.0, 8}, {3.0, 12}};
    bool known = false;
    for (const auto& density : densities) {
        if (!qFuzzyCompare(density.ratio, ratio)) continue;
        known = true;
        EXPECT_EQ(preview->CellSize(), density.cell_size);
        EXPECT_EQ(preview->picture().width(), 24 + 12 + 2 * 64 * density.cell_size);
    }
    EXPECT_TRUE(known) << "a screen at " << ratio;
    EXPECT_EQ(preview->picture().devicePixelRatio(), ratio);
    // The window is as large as the picture, in its own units.
    EXPECT_EQ(preview->size(), preview->picture().deviceIndependentSize().toSize());
}

// Not modal, a window of its own beside the main window, and it goes when the main window does.
TEST_F(ThemePreviewTest, ClosesWithTheMainWindow) {
    StartForm();
    ThemePreview* preview = OpenWithF5();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isWindow());
    EXPECT_TRUE(form_->isEnabled());
    EXPECT_TRUE(form_->close());
    EXPECT_FALSE(preview->isVisible());
}

// Opened beside a main window with no room on either side, it stays on the screen, over the main
// window, rather than hang off the screen's edge.
TEST_F(ThemePreviewTest, OpensOnTheScreen) {
    StartForm();
    const QRect screen = form_->screen()->availableGeometry();
    form_->move(screen.topLeft());
    ThemePreview* preview = OpenWithF5();
    ASSERT_NE(preview, nullptr);
    const QRect placed = preview->frameGeometry();
    EXPECT_TRUE(screen.contains(placed.topLeft()));
    // A screen narrower than the preview (the test screen at 150 % and 200 %) shows its left part.
    if (placed.width() <= screen.width()) {
        EXPECT_LE(placed.right(), screen.right());
    }
}

// "Preview" has a place of its own: it covers no other control of the main window.
TEST_F(ThemePreviewTest, PreviewButtonCoversNoOtherControl) {
    MakeForm();
    auto* button = Child<QPushButton>("Command2");
    EXPECT_EQ(button->text(), "Preview");
    EXPECT_TRUE(form_->rect().contains(button->geometry()));
    for (QWidget* other : form_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == button || other->isWindow()) continue;
        EXPECT_FALSE(other->geometry().intersects(button->geometry()))
            << other->objectName().toStdString();
    }
}

}  // namespace
}  // namespace nimbrel::test
