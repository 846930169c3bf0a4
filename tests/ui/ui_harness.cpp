/*
 * Shared helpers for the UI tests. Source bitmaps are written whose every pixel encodes its file
 * and position, so ExpectedPiece can compute the exact map a cut should give. Other helpers read
 * and write files, simulate a file manager's drop, and give the system's error texts. The UiTest
 * fixture writes the sources once into a temporary folder shared by all tests and makes it the
 * current folder for each test. Each test gets a new program folder holding only the thumbnail
 * template, and forms record outcomes and messages into the fixture's vectors. TearDown destroys
 * the form and any leftover Form2 or Form3 windows, then restores the current folder.
 */
#include "ui_harness.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <cerrno>
#ifdef _WIN32
#include <windows.h>
#endif

#include "pictures/bitmap_loader.h"

namespace nimbrel::test {

// Red holds x's low byte, green y's low byte, and blue x's high bits, y's high bits shifted by 3,
// and the file shifted by 6. Example: file 2, x 1000, y 300 gives red 232, green 44 and blue 3 | 8
// | 128 = 139.
QRgb SourcePixel(int file, int x, int y) {
    // x and y below 1280 fit in 8 + 3 bits each; the file in the top two bits of blue.
    return qRgb(x & 255, y & 255, (x >> 8) | ((y >> 8) << 3) | (file << 6));
}

std::string MissingFileReason() {
#ifdef _WIN32
    // qt_error_string of the platform's own code gives the text QFile reports for a missing file.
    return qt_error_string(ERROR_FILE_NOT_FOUND).toStdString();
#else
    return qt_error_string(ENOENT).toStdString();
#endif
}

std::string FolderAsFileReason() {
#ifdef _WIN32
    return qt_error_string(ERROR_ACCESS_DENIED).toStdString();
#else
    return "directory";  // Qt's own words on Linux: "file to open is a directory"
#endif
}

void WriteSourceBitmaps(const QString& folder) {
    // One image per entry of kSourceNames, each kSourceSize pixels square. An ASSERT failure on
    // save stops the writing.
    for (int file = 0; file < 3; ++file) {
        QImage image(kSourceSize, kSourceSize, QImage::Format_RGB32);
        for (int y = 0; y < kSourceSize; ++y) {
            // Format_RGB32 stores one 32-bit QRgb per pixel, so each scan line can be filled
            // directly as QRgb values.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kSourceSize; ++x) line[x] = SourcePixel(file, x, y);
        }
        ASSERT_TRUE(image.save(QDir(folder).filePath(kSourceNames[file]), "BMP"));
    }
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    // An unreadable file and an empty one both give an empty array.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size()) << path.toStdString();
}

// The drop is sent only when the widget accepts the drag-enter. Otherwise the result is false and
// no drop happens. Both events are sent synchronously, so the stack QMimeData outlives them.
bool DropFile(QWidget* widget, const QString& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    data.setText(path);  // as file managers offer it too
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
    return drop.isAccepted();
}

// Cell (i, j) of the map is the colour of the source pixel at (ox + i, oy + j), converted with
// ToMapColour.
WeatherMap ExpectedPiece(int file, int ox, int oy) {
    WeatherMap map;
    for (int j = 0; j < WeatherMap::kSize; ++j) {
        for (int i = 0; i < WeatherMap::kSize; ++i) {
            map.Set(i, j, ToMapColour(SourcePixel(file, ox + i, oy + j)));
        }
    }
    return map;
}

void UiTest::SetUpTestSuite() {
    // sources_ is static, so the bitmaps are written once per process even when several suites
    // derive from UiTest. They are never removed before exit.
    if (sources_) return;
    sources_ = std::make_unique<QTemporaryDir>();
    WriteSourceBitmaps(sources_->path());
}

void UiTest::SetUp() {
    // The previous folder is saved here so that TearDown can restore it.
    previous_current_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(SourceFolder()));
    NewProgramFolder();
}

void UiTest::NewProgramFolder() {
    // The form is destroyed before program_ is replaced, so the old folder it uses is not deleted
    // while it still exists.
    form_.reset();
    program_ = std::make_unique<QTemporaryDir>();
    ASSERT_TRUE(program_->isValid());
    // The thumbnail template every run copies.
    QImage thumbnail(16, 16, QImage::Format_RGB32);
    thumbnail.fill(qRgb(90, 140, 220));
    ASSERT_TRUE(thumbnail.save(ProgramFile("Muster.bmp"), "BMP"));
}

void UiTest::TearDown() {
    form_.reset();
    // Form2 and Form3 windows left open by a test are queued for deletion. Sending the posted
    // DeferredDelete events then deletes them now, before the next test starts.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == "Form2" || window->objectName() == "Form3")
            window->deleteLater();
    }
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QDir::setCurrent(previous_current_);
}

Form1& UiTest::MakeForm(std::vector<Draw> script) {
    random_ = std::make_unique<ScriptedRandom>(std::move(script));
    return MakeFormWith(*random_);
}

Form1& UiTest::MakeFormWith(RandomSource& random) {
    // Each end request appends one entry to each of end_statuses_, themes_written_ and seeds_,
    // keeping the three vectors parallel.
    form_ = std::make_unique<Form1>(
        ProgramFolder(), random,
        [this](const Form1::Outcome& outcome) {
            end_statuses_.push_back(outcome.exit_status);
            themes_written_.push_back(outcome.place.target);
            seeds_.push_back(outcome.seed);
        },
        [this](QMessageBox::Icon icon, const QString& text) {
            messages_.emplace_back(icon, text);
        });
    return *form_;
}

Form1& UiTest::StartForm(std::vector<Draw> script) {
    random_ = std::make_unique<ScriptedRandom>(std::move(script));
    return StartFormWith(*random_);
}

Form1& UiTest::StartFormWith(RandomSource& random) {
    Form1& form = MakeFormWith(random);
    EXPECT_TRUE(form.Start());
    // The streamed text is only built when the expectation fails, that is, when messages_ is
    // non-empty. So front() is never reached on an empty vector.
    EXPECT_TRUE(messages_.empty()) << messages_.front().second.toStdString();
    return form;
}

void UiTest::PressOnForm(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    form_->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(form_.get()));
    QTest::keyClick(form_.get(), key, modifiers);
}

QWidget* UiTest::VisibleWindow(const char* name) {
    // Returns the first visible top-level window with that name, or null when none matches.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == QLatin1String(name) && window->isVisible()) return window;
    }
    return nullptr;
}

}  // namespace nimbrel::test
