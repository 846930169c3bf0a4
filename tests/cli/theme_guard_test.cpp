// The themes nimbrel-cli makes are fixed to the byte: the same seed, settings and source bitmaps
// give the same file whatever reads the bitmaps, draws the random values and lays out the blocks.
// The hashes below are of themes made before the source bitmaps were read piece by piece and
// before the blocks were laid out as their values are made; with
// NIMBREL_PRINT_THEME_HASHES=1 the test prints the table for the program at hand.

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "../support/bmp_writer.h"
#include "pictures/bitmap_loader.h"

namespace nimbrel {
namespace {

using test::BmpBytes;
using test::BmpLayout;

// Patches of every level with black between them, and a seam that runs off the right and bottom
// edges; `shift` makes the three bitmaps differ.
int Level(int x, int y, int shift) {
    const int patch_x = x / 21;
    const int patch_y = y / 17;
    if ((patch_x + patch_y + shift) % 5 == 0) return 0;
    return (patch_x * 37 + patch_y * 53 + (x * y) % 7 + shift * 71) % 256;
}

enum class Kind { Colour24, Grey8, Grey8TopDown };

QByteArray SourceBytes(Kind kind, int shift) {
    // 1283 wide: every row is padded.
    BmpLayout layout{1283, 1290, 24, kind == Kind::Grey8TopDown, {}};
    if (kind == Kind::Colour24) {
        return BmpBytes(layout, [shift](int x, int y) {
            const int level = Level(x, y, shift);
            return static_cast<std::uint32_t>(qRgb(level ^ 0x5A, (level * 3) & 0xFF, level));
        });
    }
    layout.bits = 8;
    layout.palette = test::GreyPalette();
    return BmpBytes(
        layout, [shift](int x, int y) { return static_cast<std::uint32_t>(Level(x, y, shift)); });
}

// nb.ini's fourteen lines: a stormy run with different temperatures and pressures, and a cold one
// (snow) with every box flipped, unlimited visibility, full height and no wind.
constexpr const char* kStormySettings =
    " 10000\r\n 5\r\n 7\r\n 20\r\n 1025\r\n 50\r\n 10\r\n 1\r\n 1\r\n 0\r\n 1\r\n\r\n\r\n\r\n";
constexpr const char* kColdSettings =
    " 100\r\n 10\r\n 10\r\n-12\r\n 950\r\n 100\r\n 0\r\n 0\r\n 0\r\n 1\r\n 0\r\n\r\n\r\n\r\n";

struct Case {
    Kind kind;
    const char* seed;
    const char* settings;  // nb.ini's text, or none for the window's start values
    const char* sha256;
};

const Case kCases[] = {
    {Kind::Colour24, "1", nullptr,
     "19e4fee709f61a2524139dcdfdf61013c5ba88e2b7dc6d6c64107a0787fdb041"},
    {Kind::Colour24, "18446744073709551615", kStormySettings,
     "1ef5e29724eed1446f64571520f66b2b6d7e3133eaecbfbd79c4ba594792473e"},
    {Kind::Colour24, "2024", kColdSettings,
     "e4645d9fdcfe53a40cd4861d63ef90abb0a1fadb93c2a1e285637ad13296d541"},
    {Kind::Grey8, "42", nullptr,
     "19d2b6221c808fec6efa49f7d8f62e7a0f917cb53661806adea50323f21f2d17"},
    {Kind::Grey8, "987654321987654321", kStormySettings,
     "ff7adb98a4a9ea4372d94b02a32ac55c785e00054f088f4b2f5c133bac02461b"},
    {Kind::Grey8, "5", kColdSettings,
     "cc27dce1ac24a64c331a28dff2d209e611e2266f64fe44b8ba1eed5e72d7f2ef"},
    {Kind::Grey8TopDown, "7", nullptr,
     "beab485c84e3cbfc4e3ffcd2589f7b16e69d2ef3947a71f850ddeb228c21c7da"},
    {Kind::Grey8TopDown, "123456789", kStormySettings,
     "5a58879af71dc87e77282c3823be64d2261d82f1923da697d4fe59cb54f3ea51"},
    {Kind::Grey8TopDown, "31337", kColdSettings,
     "a9b2813a666bd074be2a712ff6428d7384175e2632ee3de8dd086e0a2254378d"},
};

TEST(ThemeGuard, ThemesKeepTheirBytes) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QDir dir(folder.path());
    const QString settings = dir.filePath(QStringLiteral("nb.ini"));
    const bool print = std::getenv("NIMBREL_PRINT_THEME_HASHES") != nullptr;
    int kind_written = -1;
    for (const Case& c : kCases) {
        SCOPED_TRACE(std::string("kind ") + std::to_string(static_cast<int>(c.kind)) + ", seed " +
                     c.seed);
        if (kind_written != static_cast<int>(c.kind)) {
            int shift = 0;
            for (const char* name : {kCloudsBitmap, kCloudHeightBitmap, kVisibilityBitmap}) {
                QFile file(dir.filePath(QLatin1String(name)));
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                file.write(SourceBytes(c.kind, shift++));
            }
            kind_written = static_cast<int>(c.kind);
        }
        const QString theme = dir.filePath(QStringLiteral("guard.wtb"));
        QStringList arguments = {QStringLiteral("generate"),
                                 QStringLiteral("--seed"),
                                 QLatin1String(c.seed),
                                 QStringLiteral("--sources"),
                                 folder.path(),
                                 QStringLiteral("--out"),
                                 theme,
                                 QStringLiteral("--no-companions")};
        if (c.settings != nullptr) {
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.settings);
            file.close();
            arguments << QStringLiteral("--settings") << settings;
        }
        QProcess cli;
        cli.start(QStringLiteral(NIMBREL_CLI_PATH), arguments);
        ASSERT_TRUE(cli.waitForFinished(300000));
        ASSERT_EQ(cli.exitCode(), 0) << cli.readAllStandardError().toStdString();
        QFile written(theme);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray hash =
            QCryptographicHash::hash(written.readAll(), QCryptographicHash::Sha256).toHex();
        if (print) std::printf("    %s\n", hash.constData());
        EXPECT_EQ(hash.toStdString(), c.sha256);
    }
}

}  // namespace
}  // namespace nimbrel
