// Paints a weather front in the main window the way a pilot does (legend square, strokes with the
// left button held), then saves a picture of the window and the three maps as map pictures, and
// one of the window with its "Theme preview" beside it, opened by the Preview button.
// Used for the pictures of the README and docs/: tools/make-screenshots.sh.
//
//   window_screenshot PROGRAM_FOLDER OUT_FOLDER

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "pictures/map_picture.h"
#include "theme/random_source.h"
#include "ui/form1.h"
#include "ui/legends.h"
#include "ui/map_preview.h"
#include "ui/theme_preview.h"

namespace {

using nimbrel::MapPreview;

void Send(QWidget* target, QEvent::Type type, QPoint position, Qt::MouseButtons buttons) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(position), QPointF(target->mapToGlobal(position)), button,
                      buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

void PickGrey(QWidget& form, nimbrel::MapKind map, int grey) {
    auto* strip = form.findChild<QWidget*>(QStringLiteral("Picture5"));
    const QPoint at = nimbrel::LegendSquareRect({map, grey}).center();
    Send(strip, QEvent::MouseButtonPress, at, Qt::LeftButton);
    Send(strip, QEvent::MouseButtonRelease, at, Qt::NoButton);
}

void Stroke(QWidget& form, const char* preview_name, const std::vector<QPoint>& points) {
    auto* preview = form.findChild<MapPreview*>(QLatin1String(preview_name));
    Send(preview, QEvent::MouseButtonPress, points.front(), Qt::LeftButton);
    for (const QPoint& point : points) Send(preview, QEvent::MouseMove, point, Qt::LeftButton);
    Send(preview, QEvent::MouseButtonRelease, points.back(), Qt::NoButton);
}

// A front from the south-west to the north-east, bending on its way.
std::vector<QPoint> Front(int shift) {
    std::vector<QPoint> points;
    for (int i = 0; i <= 20; ++i) {
        const int x = 10 + i * 9;
        const int y = 190 - i * 8 + (i * (20 - i)) / 4 + shift;
        points.emplace_back(x, y);
    }
    return points;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_screenshot PROGRAM_FOLDER OUT_FOLDER\n");
        return 2;
    }
    const QString program = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    QDir::setCurrent(program);
    nimbrel::SeededRandom random(2026);
    nimbrel::Form1 form(
        program.toStdString(), random, [](const nimbrel::Form1::Outcome&) {},
        [](QMessageBox::Icon, const QString& text) {
            std::fprintf(stderr, "%s\n", qPrintable(text));
        });
    if (!form.Start()) return 1;
    form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QStringLiteral("front"));
    form.findChild<QLineEdit*>(QStringLiteral("Text2"))->setText(QStringLiteral("Squall line"));

    PickGrey(form, nimbrel::MapKind::Clouds, 90);
    Stroke(form, "Picture20", Front(-24));
    PickGrey(form, nimbrel::MapKind::Clouds, 214);
    Stroke(form, "Picture20", Front(0));
    PickGrey(form, nimbrel::MapKind::CloudHeight, 214);
    Stroke(form, "Picture21", Front(0));
    PickGrey(form, nimbrel::MapKind::Visibility, 181);
    Stroke(form, "Picture22", Front(0));
    // The pointer leaves the other previews and rests on the clouds preview, whose brush circle
    // shows.
    for (const char* name : {"Picture21", "Picture22"}) {
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(form.findChild<QWidget*>(QLatin1String(name)), &leave);
    }
    Send(form.findChild<QWidget*>(QStringLiteral("Picture20")), QEvent::MouseMove, {150, 160},
         Qt::NoButton);

    const char* map_files[] = {"clouds-map.png", "height-map.png", "visibility-map.png"};
    const nimbrel::MapSet maps = form.Maps();
    const nimbrel::WeatherMap* map_of[] = {&maps.clouds, &maps.cloud_height, &maps.visibility};
    for (int i = 0; i < 3; ++i) {
        nimbrel::SaveMapImage(*map_of[i], out.filePath(QLatin1String(map_files[i])));
    }
    const QPixmap window = form.grab();
    if (!window.save(out.filePath(QStringLiteral("paint-mode.png")))) return 1;

    form.findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    const QPixmap preview = form.ThemePreviewWindow()->grab();
    // Off screen the windows have no frames: a grey desktop around them keeps them apart.
    constexpr int kMargin = 12;
    QPixmap both(kMargin + window.width() + kMargin + preview.width() + kMargin,
                 kMargin + std::max(window.height(), preview.height()) + kMargin);
    both.fill(QColor(0x9a, 0xa3, 0xad));
    QPainter painter(&both);
    painter.drawPixmap(kMargin, kMargin, window);
    painter.drawPixmap(kMargin + window.width() + kMargin, kMargin, preview);
    painter.end();
    return both.save(out.filePath(QStringLiteral("window-and-preview.png"))) ? 0 : 1;
}
