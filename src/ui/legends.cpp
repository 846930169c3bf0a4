/*
 * Draws the two fixed legend pictures, a scale bar and a strip of grey squares with words, and
 * maps between strip positions and squares. The kSquares table drives both the drawing and the hit
 * tests. LegendSquareAt turns a click into a map and a grey, and LegendSquareRect turns a chosen
 * grey back into the frame drawn as a mark. LegendPicture draws its picture at one device pixel to
 * the pixel when it is built. It redraws at another density the first time it is painted there,
 * and lays the marks over the picture on every paint.
 */
#include "ui/legends.h"

#include <QMouseEvent>
#include <QPainter>
#include <utility>

namespace nimbrel {

namespace {

// A bar 200 pixels long, as long as a preview's enlarged map.
constexpr int kBarX = 20;
// The lines from row 8 to row 207 are both drawn inclusive, which gives the 200 pixels.
constexpr int kBarTop = 8;
constexpr int kBarBottom = 207;

// The colours of the strip's words: grey for the clouds section, dark red for the other two.
constexpr QRgb kDarkGrey = qRgb(66, 66, 66);
constexpr QRgb kDarkRed = qRgb(66, 0, 0);

// x is the square's left edge in strip pixels, and grey is both the level it is filled with and
// the level a click on it returns.
struct Square {
    int x;
    int grey;
    MapKind map;  // the map whose levels it shows
};

struct Word {
    int x;
    const char* text;
    QRgb colour;
};

// Squares occupy rows 3 to 12 of the strip.
constexpr int kSquareTop = 3;
constexpr int kSquareSize = 10;
// The height of the box each word is vertically centred in.
constexpr int kStripHeight = 15;

// Squares of one group lie 10 pixels apart, so they touch edge to edge. Clouds has 0 plus seven
// levels, while cloud height and visibility share the same seven greys. Because of that shared
// set, a grey alone does not identify a square.
constexpr Square kSquares[] = {
    // clouds: none, stratus, cumulus
    {4, 0, MapKind::Clouds},
    {48, 49, MapKind::Clouds},
    {58, 66, MapKind::Clouds},
    {68, 90, MapKind::Clouds},
    {125, 123, MapKind::Clouds},
    {135, 156, MapKind::Clouds},
    {145, 181, MapKind::Clouds},
    {155, 214, MapKind::Clouds},
    // cloud height, lower to higher
    {284, 49, MapKind::CloudHeight},
    {294, 66, MapKind::CloudHeight},
    {304, 90, MapKind::CloudHeight},
    {314, 123, MapKind::CloudHeight},
    {324, 156, MapKind::CloudHeight},
    {334, 181, MapKind::CloudHeight},
    {344, 214, MapKind::CloudHeight},
    // visibility, good to bad
    {503, 49, MapKind::Visibility},
    {513, 66, MapKind::Visibility},
    {523, 90, MapKind::Visibility},
    {533, 123, MapKind::Visibility},
    {543, 156, MapKind::Visibility},
    {553, 181, MapKind::Visibility},
    {563, 214, MapKind::Visibility},
};

constexpr Word kWords[] = {
    {18, "none", kDarkGrey},  {82, "Stratus", kDarkGrey}, {169, "Cumulus", kDarkGrey},
    {247, "lower", kDarkRed}, {363, "higher", kDarkRed},  {468, "good", kDarkRed},
    {581, "bad", kDarkRed},
};

}  // namespace

// The squares never overlap, so at most one matches. For example, (50, 5) lies in the square at x
// 48 and gives clouds, grey 49. Any row outside 3 to 12 gives nothing.
std::optional<LegendSquare> LegendSquareAt(QPoint position) {
    for (const Square& square : kSquares) {
        if (QRect(square.x, kSquareTop, kSquareSize, kSquareSize).contains(position)) {
            return LegendSquare{square.map, square.grey};
        }
    }
    return std::nullopt;
}

// Both the map and the grey must match. Any other pair returns a default, empty QRect.
QRect LegendSquareRect(LegendSquare wanted) {
    for (const Square& square : kSquares) {
        if (square.map == wanted.map && square.grey == wanted.grey) {
            return {square.x, kSquareTop, kSquareSize, kSquareSize};
        }
    }
    return {};
}

void DrawScaleBar(QImage& image, const QFont& font) {
    image.fill(kLegendBackground);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawLine(kBarX, kBarTop, kBarX, kBarBottom);
    // The end marks are 6-pixel diagonals through each end of the bar, rising to the right.
    painter.drawLine(kBarX - 3, kBarTop + 3, kBarX + 3, kBarTop - 3);
    painter.drawLine(kBarX - 3, kBarBottom + 3, kBarX + 3, kBarBottom - 3);

    // The text reads upwards, centred along the bar, on its left.
    painter.setFont(font);
    // The origin moves to (17, 107), and the -90 rotation points the x axis up the screen. The box
    // then spans the bar's 199-pixel length and the 17 columns left of the origin, so the text is
    // centred along the bar on its left.
    painter.translate(kBarX - 3, (kBarTop + kBarBottom) / 2);
    painter.rotate(-90);
    const QRect along(-(kBarBottom - kBarTop) / 2, -kBarX + 3, kBarBottom - kBarTop, kBarX - 3);
    painter.drawText(along, Qt::AlignCenter, QStringLiteral("1024 km x 1024 km"));
}

void DrawLegendStrip(QImage& image, const QFont& font) {
    image.fill(kLegendBackground);
    QPainter painter(&image);
    for (const Square& square : kSquares) {
        painter.fillRect(square.x, kSquareTop, kSquareSize, kSquareSize,
                         QColor(square.grey, square.grey, square.grey));
    }
    painter.setFont(font);
    for (const Word& word : kWords) {
        painter.setPen(QColor(word.colour));
        // Each word is left-aligned from its x in a box 100 wide and as tall as the strip.
        painter.drawText(QRect(word.x, 0, 100, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(word.text));
    }
}

LegendPicture::LegendPicture(Kind kind, QSize size, QWidget* parent)
    : QWidget(parent), kind_(kind), font_(font()) {
    setFixedSize(size);
    font_.setPixelSize(10);
    image_ = Drawn(1);
}

QImage LegendPicture::Drawn(qreal pixel_ratio) const {
    // Drawn in the control's own pixels; the painter lays them onto the denser grid.
    QImage image(size() * pixel_ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixel_ratio);
    if (kind_ == Kind::ScaleBar) {
        DrawScaleBar(image, font_);
    } else {
        DrawLegendStrip(image, font_);
    }
    return image;
}

void LegendPicture::SetMarks(QList<QRect> marks) {
    marks_ = std::move(marks);
    update();
}

void LegendPicture::paintEvent(QPaintEvent*) {
    // The screen's density can change as the window moves to another screen.
    const qreal pixel_ratio = devicePixelRatioF();
    // The dense image is redrawn only when the density is not 1 and differs from the one it was
    // last drawn at. At ratio 1, image_ is used.
    if (pixel_ratio != 1 && dense_image_.devicePixelRatio() != pixel_ratio) {
        dense_image_ = Drawn(pixel_ratio);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, pixel_ratio == 1 ? image_ : dense_image_);
    painter.setPen(QPen(QColor(kMarkColour), 2));
    // Each frame is drawn with a 2-pixel pen, one pixel outside the mark's rect on every side, so
    // it rings the square.
    for (const QRect& mark : marks_) painter.drawRect(mark.adjusted(-1, -1, 1, 1));
}

void LegendPicture::mousePressEvent(QMouseEvent* event) {
    // The position is in control pixels, the same coordinates kSquares uses, and is emitted for
    // any button.
    emit clicked(event->position().toPoint());
    event->accept();
}

}  // namespace nimbrel
