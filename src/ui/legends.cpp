#include "ui/legends.h"

#include <QPainter>

namespace nimbrel {

namespace {

// A bar 200 pixels long, as long as a preview's enlarged map.
constexpr int kBarX = 20;
constexpr int kBarTop = 8;
constexpr int kBarBottom = 207;

constexpr QRgb kDarkGrey = qRgb(66, 66, 66);
constexpr QRgb kDarkRed = qRgb(66, 0, 0);

struct Square {
    int x;
    int grey;
};

struct Word {
    int x;
    const char* text;
    QRgb colour;
};

// Squares occupy rows 3 to 12 of the strip.
constexpr int kSquareTop = 3;
constexpr int kSquareSize = 10;
constexpr int kStripHeight = 15;

constexpr Square kSquares[] = {
    // clouds: none, stratus, cumulus
    {4, 0},
    {48, 49},
    {58, 66},
    {68, 90},
    {125, 123},
    {135, 156},
    {145, 181},
    {155, 214},
    // cloud height, lower to higher
    {284, 49},
    {294, 66},
    {304, 90},
    {314, 123},
    {324, 156},
    {334, 181},
    {344, 214},
    // visibility, good to bad
    {503, 49},
    {513, 66},
    {523, 90},
    {533, 123},
    {543, 156},
    {553, 181},
    {563, 214},
};

constexpr Word kWords[] = {
    {18, "none", kDarkGrey},  {82, "Stratus", kDarkGrey}, {169, "Cumulus", kDarkGrey},
    {247, "lower", kDarkRed}, {363, "higher", kDarkRed},  {468, "good", kDarkRed},
    {581, "bad", kDarkRed},
};

}  // namespace

void DrawScaleBar(QImage& image, const QFont& font) {
    image.fill(kLegendBackground);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    painter.drawLine(kBarX, kBarTop, kBarX, kBarBottom);
    painter.drawLine(kBarX - 3, kBarTop + 3, kBarX + 3, kBarTop - 3);
    painter.drawLine(kBarX - 3, kBarBottom + 3, kBarX + 3, kBarBottom - 3);

    // The text reads upwards, centred along the bar, on its left.
    painter.setFont(font);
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
        painter.drawText(QRect(word.x, 0, 100, kStripHeight), Qt::AlignLeft | Qt::AlignVCenter,
                         QString::fromLatin1(word.text));
    }
}

LegendPicture::LegendPicture(Kind kind, QSize size, QWidget* parent)
    : QWidget(parent), image_(size, QImage::Format_RGB32) {
    setFixedSize(size);
    QFont small = font();
    small.setPixelSize(10);
    if (kind == Kind::ScaleBar) {
        DrawScaleBar(image_, small);
    } else {
        DrawLegendStrip(image_, small);
    }
}

void LegendPicture::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, image_);
}

}  // namespace nimbrel
