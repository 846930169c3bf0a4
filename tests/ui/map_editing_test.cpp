// "Paint", the legend's brush greys, undo and redo, pictures dropped on a preview and saved from
// it, driven through the window's own widgets.

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTest>
#include <QWheelEvent>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/file_system.h"
#include "pictures/bitmap_loader.h"
#include "pictures/map_picture.h"
#include "theme/generation.h"
#include "theme/theme_reader.h"
#include "theme/theme_run.h"
#include "ui/legends.h"
#include "ui/map_preview.h"
#include "ui_harness.h"

namespace nimbrel::test {
namespace {

constexpr const char* kPreviews[] = {"Picture20", "Picture21", "Picture22"};
// The preview's border: inner-area positions are widget positions less this.
const QPoint kBorder(MapPreview::kBorder, MapPreview::kBorder);
// Inner-area x of the blocks of map cells 5 and 57 on a preview, and y of row 32.
constexpr int kCell5 = 18;
constexpr int kCell57 = 178;
constexpr int kRow32 = 100;

class MapEditingTest : public UiTest {
  protected:
    MapPreview* Preview(int map) { return Child<MapPreview>(kPreviews[map]); }

    void ActivateForm() {
        form_->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    }

    // A click on the legend strip's square of that map and grey.
    void PickGrey(int map, int grey) {
        const QRect square = LegendSquareRect({static_cast<MapKind>(map), grey});
        ASSERT_FALSE(square.isEmpty());
        QTest::mouseClick(Child<LegendPicture>("Picture5"), Qt::LeftButton, {}, square.center());
    }

    // Press, drag through `points` with the left button held, release; inner-area positions.
    void Stroke(int map, const std::vector<QPoint>& points) {
        MapPreview* preview = Preview(map);
        QTest::mousePress(preview, Qt::LeftButton, {}, points.front() + kBorder);
        for (const QPoint& point : points) {
            QMouseEvent move(QEvent::MouseMove, QPointF(point + kBorder),
                             QPointF(preview->mapToGlobal(point + kBorder)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(preview, &move);
        }
        QTest::mouseRelease(preview, Qt::LeftButton, {}, points.back() + kBorder);
    }

    void Wheel(int map, int notches) {
        MapPreview* preview = Preview(map);
        const QPointF at(100, 100);
        QWheelEvent wheel(at, preview->mapToGlobal(at), {}, {0, notches * 120}, Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(preview, &wheel);
    }

    // Drags a file over a preview and drops it; true when the preview took the drag.
    bool Drop(int map, const QString& path) { return DropFile(Preview(map), path); }

    WeatherMap Map(int map) const {
        const MapSet maps = form_->Maps();
        return map == 0 ? maps.clouds : map == 1 ? maps.cloud_height : maps.visibility;
    }
};

// Cells within `radius` of a cell of row `y` from x = `first` to `last`.
std::set<std::pair<int, int>> CellsAlongRow(int y, int first, int last, int radius) {
    std::set<std::pair<int, int>> cells;
    for (int cx = first; cx <= last; ++cx) {
        for (int cy = y - radius; cy <= y + radius; ++cy) {
            for (int x = cx - radius; x <= cx + radius; ++x) {
                if ((x - cx) * (x - cx) + (cy - y) * (cy - y) <= radius * radius && x >= 0 &&
                    x < 64 && cy >= 0 && cy < 64) {
                    cells.insert({x, cy});
                }
            }
        }
    }
    return cells;
}

WeatherMap Painted(WeatherMap map, const std::set<std::pair<int, int>>& cells, int grey) {
    for (const auto& [x, y] : cells) map.Set(x, y, ToMapColour(qRgb(grey, grey, grey)));
    return map;
}

// The pilot's whole road with a seeded random source: sliders and check boxes away from their
// start values, the visibility map filled by "Global", a heavy-cumulus front painted across the
// clouds map, GO. The theme written is the one the library makes from those maps, those settings
// and the same seed; the painted cells are class 8 cumulus and no others are.
TEST_F(MapEditingTest, PaintedFrontAndEditedSettingsAreWhatGoWrites) {
    constexpr std::uint64_t kSeed = 20261213;
    SeededRandom random(kSeed);
    const MapSet cut = StartFormWith(random).Maps();

    ThemeSettings settings;
    const int sliders[] = {2500, 4, 6, -7, 990, 80, 33};
    for (int i = 0; i < 7; ++i) {
        Child<QSlider>(("Slider" + std::to_string(i + 1)).c_str())->setValue(sliders[i]);
        *Sliders(settings)[i] = sliders[i];
    }
    Child<QCheckBox>("Check2")->setChecked(false);
    Child<QCheckBox>("Check4")->setChecked(true);
    settings.pressure_different = 0;
    settings.turbulent = 1;
    QTest::keyClicks(Child<QLineEdit>("Text1"), "front");
    QTest::keyClicks(Child<QLineEdit>("Text2"), "Squall line");
    settings.file_name = "front";
    settings.title = "Squall line";

    QTest::mouseClick(Child<QRadioButton>("Option2"), Qt::LeftButton);
    QTest::mouseClick(Preview(2), Qt::LeftButton, {}, QPoint(50, 26) + kBorder);  // cell (16, 8)
    WeatherMap visibility;
    visibility.Fill(cut.visibility.At(16, 8));

    PickGrey(0, 214);
    EXPECT_TRUE(Child<QRadioButton>("Option3")->isChecked());
    Wheel(0, -1);  // radius 2 -> 1
    Stroke(0, {{kCell5, kRow32}, {60, kRow32}, {kCell57, kRow32}});
    const auto front = CellsAlongRow(32, 5, 57, 1);
    const WeatherMap clouds = Painted(cut.clouds, front, 214);
    ASSERT_EQ(form_->Maps().clouds, clouds);

    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(end_statuses_, std::vector<int>{0});
    const QByteArray written = ReadAll(ProgramFile("front.wtb"));

    SeededRandom expected_random(kSeed);
    for (int draw = 0; draw < 6; ++draw) expected_random.RandomBetween(1, 1210);  // the cuts
    QTemporaryDir library;
    GenerationState state = BeginGeneration(settings, expected_random);
    HostThemeFileOps files;
    const QString expected = library.filePath("front.wtb");
    WriteThemeFile({clouds, cut.cloud_height, visibility}, settings, expected.toStdString(),
                   Replace::Allowed, state, expected_random, files);
    EXPECT_TRUE(written == ReadAll(expected)) << "the theme differs from the library's";

    const ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(written.constData()),
                            static_cast<std::size_t>(written.size())));
    for (const ThemeCell& cell : theme.cells) {
        const bool heavy_cumulus = cell.block.clouds.size() == 2 &&
                                   cell.block.clouds[0].type == CLOUDS_CUMULUS &&
                                   cell.block.clouds[0].coverage == 8;
        ASSERT_EQ(heavy_cumulus, front.count({cell.x, cell.y}) == 1) << cell.x << "," << cell.y;
    }
}

// Each square of the clouds legend, clicked and painted with, gives its cells the class its label
// names: none; stratus 6, 8, 8; cumulus 2, 4, 6, 8 (thunderstorms switched off).
TEST_F(MapEditingTest, EachCloudsLegendSquarePaintsTheClassItsLabelNames) {
    StartForm();
    auto* strip = Child<LegendPicture>("Picture5");
    std::vector<QPoint> squares;  // left to right
    std::optional<QRect> last;
    for (int x = 0; x < strip->width(); ++x) {
        const std::optional<LegendSquare> square = LegendSquareAt({x, strip->height() / 2});
        if (!square || square->map != MapKind::Clouds) continue;
        const QRect rect = LegendSquareRect(*square);
        if (last && rect == *last) continue;
        last = rect;
        squares.push_back(rect.center());
    }
    const std::vector<std::string> labels = {"none",      "stratus 6", "stratus 8", "stratus 8",
                                             "cumulus 2", "cumulus 4", "cumulus 6", "cumulus 8"};
    ASSERT_EQ(squares.size(), labels.size());

    Child<QSlider>("Slider2")->setValue(0);
    // Cell (10, 4 + 8 i) for square i, far enough apart for the brush of radius 2.
    const auto row = [](std::size_t i) { return 4 + 8 * static_cast<int>(i); };
    for (std::size_t i = 0; i < squares.size(); ++i) {
        QTest::mouseClick(strip, Qt::LeftButton, {}, squares[i]);
        const QPoint cell(10 * 201 / 64 + 1, row(i) * 201 / 64 + 1);
        Stroke(0, {cell});
    }
    QTest::keyClicks(Child<QLineEdit>("Text1"), "legend");
    QTest::mouseClick(Child<QPushButton>("Command1"), Qt::LeftButton);
    ASSERT_EQ(end_statuses_, std::vector<int>{0});
    const QByteArray written = ReadAll(ProgramFile("legend.wtb"));
    const ThemeContents theme =
        ReadTheme(std::span(reinterpret_cast<const std::uint8_t*>(written.constData()),
                            static_cast<std::size_t>(written.size())));
    const auto class_of = [](const WeatherBlock& block) -> std::string {
        if (block.clouds.empty() || block.clouds[0].type == CLOUDS_CIRRUS) return "none";
        const CloudLayer& lowest = block.clouds[0];
        const std::string type = lowest.type == CLOUDS_STRATUS   ? "stratus"
                                 : lowest.type == CLOUDS_CUMULUS ? "cumulus"
                                                                 : "thunderstorm";
        return type + " " + std::to_string(lowest.coverage);
    };
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const ThemeCell& cell = theme.cells[static_cast<std::size_t>(row(i) * 64 + 10)];
        ASSERT_EQ(cell.x, 10);
        EXPECT_EQ(class_of(cell.block), labels[i]) << "square " << i;
    }
}

// The brush is round, 0 to 8 cells, changed by the wheel over a preview and by [ and ].
TEST_F(MapEditingTest, BrushSizeFollowsTheWheelAndTheBrackets) {
    const struct {
        const char* what;
        int wheel;
        Qt::Key key;
        int presses;
        int radius;
    } cases[] = {
        {"start", 0, Qt::Key_unknown, 0, 2},          {"wheel down", -1, Qt::Key_unknown, 0, 1},
        {"] twice", 0, Qt::Key_BracketRight, 2, 4},   {"wheel far up", 20, Qt::Key_unknown, 0, 8},
        {"[ beyond 0", 0, Qt::Key_BracketLeft, 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StartForm();
        ActivateForm();
        PickGrey(1, 181);
        if (c.wheel != 0) Wheel(1, c.wheel);
        for (int i = 0; i < c.presses; ++i) QTest::keyClick(form_.get(), c.key);
        const WeatherMap before = Map(1);
        Stroke(1, {{kCell5, kRow32}});
        EXPECT_EQ(Map(1), Painted(before, CellsAlongRow(32, 5, 5, c.radius), 181));
    }
}

// A legend square picks its map's brush grey in any mode, selects "Paint" and is marked; each map
// keeps its own grey, and the other mode buttons are left unselected.
TEST_F(MapEditingTest, LegendSquarePicksTheGreyAndSelectsPaint) {
    StartForm();
    auto* strip = Child<LegendPicture>("Picture5");
    const auto marked = [strip](int map, int grey) {
        return strip->marks().contains(LegendSquareRect({static_cast<MapKind>(map), grey}));
    };
    EXPECT_TRUE(marked(0, 214) && marked(1, 123) && marked(2, 49)) << "the start greys";

    QTest::mouseClick(Child<QRadioButton>("Option2"), Qt::LeftButton);
    PickGrey(2, 156);
    EXPECT_TRUE(Child<QRadioButton>("Option3")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>("Option1")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>("Option2")->isChecked());
    EXPECT_TRUE(marked(2, 156));
    EXPECT_FALSE(marked(2, 49));
    EXPECT_TRUE(marked(0, 214));

    PickGrey(0, 0);  // "none": the black square
    const WeatherMap clouds = Map(0);
    const WeatherMap visibility = Map(2);
    Stroke(0, {{kCell5, kRow32}});
    Stroke(2, {{kCell57, kRow32}});
    EXPECT_EQ(Map(0), Painted(clouds, CellsAlongRow(32, 5, 5, 2), 0));
    EXPECT_EQ(Map(2), Painted(visibility, CellsAlongRow(32, 57, 57, 2), 156));

    // A click between squares picks nothing.
    QTest::mouseClick(strip, Qt::LeftButton, {}, {30, 8});
    EXPECT_TRUE(marked(0, 0) && marked(2, 156));
    // The right button in "Paint" does not paint.
    QTest::mouseClick(Preview(1), Qt::RightButton, {}, QPoint(100, 100));
    EXPECT_EQ(form_->UndoStack().count(), 2);
}

// Every kind of change is one step back and forth, bringing the earlier map back exactly.
TEST_F(MapEditingTest, UndoAndRedoTakeEveryKindOfChangeBackAndForth) {
    QTemporaryDir pictures;
    QImage picture(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 4, (x + y) * 2));
    }
    const QString dropped = pictures.filePath("painted.png");
    ASSERT_TRUE(picture.save(dropped));

    enum class Change { Matrix, Global, Paint, Drop };
    const struct {
        const char* what;
        Change change;
        int map;
    } cases[] = {
        {"Matrix", Change::Matrix, 0},
        {"Global", Change::Global, 1},
        {"Paint", Change::Paint, 2},
        {"Drop", Change::Drop, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Draw> script(6, {1, 1210, 5});
        script.push_back({1, 1215, 900});
        script.push_back({1, 1215, 40});
        StartForm(script);
        ActivateForm();
        const MapSet before = form_->Maps();
        switch (c.change) {
            case Change::Matrix:
                QTest::mouseClick(Preview(c.map), Qt::LeftButton, {}, QPoint(20, 20));
                break;
            case Change::Global:
                QTest::mouseClick(Child<QRadioButton>("Option2"), Qt::LeftButton);
                QTest::mouseClick(Preview(c.map), Qt::LeftButton, {}, QPoint(101, 102));
                break;
            case Change::Paint:
                QTest::mouseClick(Child<QRadioButton>("Option3"), Qt::LeftButton);
                Stroke(c.map, {{kCell5, kRow32}, {kCell57, kRow32}});
                break;
            case Change::Drop:
                ASSERT_TRUE(Drop(c.map, dropped));
                break;
        }
        const MapSet after = form_->Maps();
        ASSERT_NE(Map(c.map), (c.map == 0   ? before.clouds
                               : c.map == 1 ? before.cloud_height
                                            : before.visibility));

        const struct {
            QKeyCombination keys;
            const MapSet* expected;
        } steps[] = {
            {Qt::CTRL | Qt::Key_Z, &before},
            {Qt::CTRL | Qt::Key_Z, &before},  // nothing more to undo
            {Qt::CTRL | Qt::SHIFT | Qt::Key_Z, &after},
            {Qt::CTRL | Qt::Key_Z, &before},
            {Qt::CTRL | Qt::Key_Y, &after},
        };
        for (const auto& step : steps) {
            QTest::keyClick(form_.get(), step.keys.key(), step.keys.keyboardModifiers());
            const MapSet now = form_->Maps();
            EXPECT_EQ(now.clouds, step.expected->clouds);
            EXPECT_EQ(now.cloud_height, step.expected->cloud_height);
            EXPECT_EQ(now.visibility, step.expected->visibility);
            // The preview shows the map it holds.
            EXPECT_EQ(ToMapColour(Preview(c.map)->image().pixel(190, 5)), Map(c.map).At(61, 1));
        }
    }
}

// A stroke is a step only where it changed its map, and undo in the middle of one takes back that
// stroke; a drag that strays onto another map paints neither map.
TEST_F(MapEditingTest, UndoTakesBackTheStrokeThatChangedSomething) {
    StartForm();
    ActivateForm();
    QTest::mouseClick(Child<QRadioButton>("Option3"), Qt::LeftButton);
    PickGrey(0, 214);
    const MapSet start = form_->Maps();
    Stroke(0, {{kCell5, kRow32}, {kCell57, kRow32}});
    const MapSet painted = form_->Maps();
    ASSERT_NE(painted.clouds, start.clouds);
    Stroke(0, {{kCell5, kRow32}, {kCell57, kRow32}});  // the same grey again: no change
    ASSERT_EQ(form_->Maps().clouds, painted.clouds);
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form_->Maps().clouds, start.clouds) << "the unchanging stroke was a step";
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(form_->Maps().clouds, painted.clouds);

    // Clear sky along row 10, the button still held.
    PickGrey(0, 0);
    MapPreview* clouds = Preview(0);
    const auto move = [](MapPreview* preview, QPoint inner) {
        QMouseEvent event(QEvent::MouseMove, QPointF(inner + kBorder),
                          QPointF(preview->mapToGlobal(inner + kBorder)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(preview, &event);
    };
    QTest::mousePress(clouds, Qt::LeftButton, {}, QPoint(kCell5, 30) + kBorder);
    move(clouds, {kCell57, 30});
    const MapSet stroking = form_->Maps();
    ASSERT_NE(stroking.clouds, painted.clouds);
    move(Preview(1), {kCell5, kRow32});
    EXPECT_EQ(form_->Maps().cloud_height, painted.cloud_height);
    EXPECT_EQ(form_->Maps().clouds, stroking.clouds);

    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(form_->Maps().clouds, painted.clouds) << "undo while painting";
    EXPECT_EQ(form_->Maps().cloud_height, painted.cloud_height);
    QTest::mouseRelease(clouds, Qt::LeftButton, {}, QPoint(kCell57, 30) + kBorder);
    QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(form_->Maps().clouds, stroking.clouds);
}

// At least fifty steps go back: sixty Matrix cuts taken back one by one.
TEST_F(MapEditingTest, SixtyCutsGoBackStepByStep) {
    std::vector<Draw> script(6, {1, 1210, 5});
    for (int k = 1; k <= 60; ++k) {
        script.push_back({1, 1215, 10 * k});
        script.push_back({1, 1215, 1215 - 10 * k});
    }
    StartForm(script);
    ActivateForm();
    for (int k = 1; k <= 60; ++k) QTest::mouseClick(Preview(1), Qt::LeftButton);
    ASSERT_EQ(Map(1), ExpectedPiece(1, 600, 615));
    for (int k = 59; k >= 0; --k) {
        QTest::keyClick(form_.get(), Qt::Key_Z, Qt::ControlModifier);
        ASSERT_EQ(Map(1), k == 0 ? ExpectedPiece(1, 5, 5) : ExpectedPiece(1, 10 * k, 1215 - 10 * k))
            << k;
    }
}

// A dropped picture sets the map as --clouds-map would take it; one of another size, or no
// picture at all, is refused with a message naming the file and leaves the map as it was.
TEST_F(MapEditingTest, DroppedPictureSetsTheMapOrIsRefused) {
    QTemporaryDir pictures;
    const auto save = [&pictures](const char* name, int size, const char* format) {
        QImage image(size, size, QImage::Format_RGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) image.setPixel(x, y, qRgb(x * 3, 200 - y, x ^ y));
        }
        const QString path = pictures.filePath(name);
        EXPECT_TRUE(image.save(path, format));
        return path;
    };
    const QString png = save("map.png", 64, "PNG");
    const QString bmp = save("map.bmp", 64, "BMP");
    const QString small = save("small.png", 32, "PNG");
    const QString text = pictures.filePath("notes.png");
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }
    const struct {
        const QString* path;
        const char* told;  // empty: taken
    } cases[] = {
        {&png, ""},
        {&bmp, ""},
        {&small, "32 x 32"},
        {&text, "notes.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path->toStdString());
        messages_.clear();
        StartForm();
        const MapSet before = form_->Maps();
        ASSERT_TRUE(Drop(2, *c.path));
        if (std::string(c.told).empty()) {
            EXPECT_TRUE(messages_.empty());
            EXPECT_EQ(Map(2), LoadMapImage(*c.path));
            EXPECT_EQ(form_->UndoStack().count(), 1);
        } else {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_TRUE(messages_[0].second.contains(c.told)) << messages_[0].second.toStdString();
            EXPECT_EQ(Map(2), before.visibility);
            EXPECT_EQ(form_->UndoStack().count(), 0);
        }
        EXPECT_EQ(Map(0), before.clouds);
        EXPECT_EQ(Map(1), before.cloud_height);
    }
}

// Ctrl+S saves the map under the pointer as a 64 x 64 PNG that reads back as the same map; with
// the pointer elsewhere nothing is asked, and a place that cannot be written is reported.
TEST_F(MapEditingTest, CtrlSSavesThePointedMapAsAPicture) {
    StartForm();
    ActivateForm();
    QTemporaryDir out;
    QStringList asked;
    QString answer = out.filePath("height.png");
    form_->SetSaveFileChooser([&](const QString& suggested) {
        asked.append(suggested);
        return answer;
    });

    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(asked.isEmpty()) << "no preview under the pointer";

    QTest::mouseMove(Preview(1), QPoint(60, 60));
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(QFileInfo(asked[0]).fileName(), QStringLiteral("height.png"));
    EXPECT_EQ(QImage(answer).size(), QSize(64, 64));
    EXPECT_EQ(LoadMapImage(answer), Map(1));
    EXPECT_TRUE(messages_.empty());

    answer = out.filePath("absent/height.png");
    QTest::keyClick(form_.get(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_TRUE(messages_[0].second.contains(QDir::toNativeSeparators(answer)))
        << messages_[0].second.toStdString();
}

}  // namespace
}  // namespace nimbrel::test
