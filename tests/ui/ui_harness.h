#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QMessageBox>
#include <QString>
#include <QTemporaryDir>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "../theme/scripted_random.h"
#include "ui/form1.h"

namespace nimbrel::test {

// The source bitmaps of the tests: large enough for every cut (1215 + 64), each pixel's colour
// telling its file and position, so a map shows exactly where it was cut from.
inline constexpr int kSourceSize = 1280;
QRgb SourcePixel(int file, int x, int y);

// Source files in the order the maps use them: clouds, cloud height, visibility.
inline constexpr const char* kSourceNames[] = {"clouds.bmp", "cloudshgt.bmp", "view.bmp"};

// What QFile's reason says, on this system, on opening a file that is not there and on opening a
// folder as a file.
std::string MissingFileReason();
std::string FolderAsFileReason();

// The whole file; empty when it cannot be read.
QByteArray ReadAll(const QString& path);
// Puts `bytes` in the file, replacing what it held.
void WriteAll(const QString& path, const QByteArray& bytes);

// Drags one file of this computer (its address, and its path as text) over `widget` and drops it
// at (100, 100), as a file manager does; true when the drop was taken.
bool DropFile(QWidget* widget, const QString& path);

// Writes the three test source bitmaps into `folder`.
void WriteSourceBitmaps(const QString& folder);

// The map the pattern gives for a cut at (ox, oy) of source `file`.
WeatherMap ExpectedPiece(int file, int ox, int oy);

// One pilot's session: a program folder of its own, the shared folder of source bitmaps as the
// current folder, a scripted random source, and the messages and end requests recorded.
class UiTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A Form1 in the program folder, constructed (load step done) but not started.
    Form1& MakeForm(std::vector<Draw> script = {});
    // MakeForm and Start, asserting that the start succeeds.
    Form1& StartForm(std::vector<Draw> script = {});
    // The same with a random source of the test's own, which must outlive the form.
    Form1& MakeFormWith(RandomSource& random);
    Form1& StartFormWith(RandomSource& random);

    // A fresh, empty program folder with only the thumbnail template in it.
    void NewProgramFolder();
    std::string ProgramFolder() const { return program_->path().toStdString(); }
    QString ProgramFile(const QString& name) const { return program_->filePath(name); }
    static QString SourceFolder() { return sources_->path(); }

    // Makes the main window the active one and presses the key on it, as a pilot does: the
    // window's shortcuts take it.
    void PressOnForm(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // The top-level window with that object name that is visible, if any.
    static QWidget* VisibleWindow(const char* name);

    template <class T>
    T* Child(const char* name) {
        T* widget = form_->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    std::unique_ptr<QTemporaryDir> program_;
    std::unique_ptr<ScriptedRandom> random_;
    std::unique_ptr<Form1> form_;
    std::vector<std::pair<QMessageBox::Icon, QString>> messages_;
    std::vector<int> end_statuses_;
    // The theme each end request reports written; empty for an end without one.
    std::vector<std::string> themes_written_;
    // The seed each end request tells, where the window set one of its own.
    std::vector<std::optional<std::uint64_t>> seeds_;

  private:
    static inline std::unique_ptr<QTemporaryDir> sources_;
    QString previous_current_;
};

}  // namespace nimbrel::test
