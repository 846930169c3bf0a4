#pragma once

#include <QHash>
#include <QImage>
#include <QMessageBox>
#include <QMultiHash>
#include <QString>
#include <QThreadPool>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/theme_library.h"

class QComboBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;
class QListView;
class QModelIndex;
class QPushButton;
class QSortFilterProxyModel;
class QStandardItem;
class QStandardItemModel;
class QTimer;

namespace nimbrel {

// "Themes": the pilot's themes where GO puts them, as a grid of their pictures with the title under
// each, to open into the main window, rename and delete. The grid shows at once; the pictures are
// read and drawn on a thread of their own and fill in as they come. It follows the folders: a
// theme added, changed or removed outside appears or goes by itself.
class ThemesWindow : public QWidget {
    Q_OBJECT
  public:
    // Opens the theme file at the path into the main window, as Ctrl+O does.
    using OpenTheme = std::function<void(const QString& path)>;
    using ShowMessage = std::function<void(QMessageBox::Icon icon, const QString& text)>;
    // Asks a yes-or-no question; true for yes.
    using AskQuestion = std::function<bool(const QString& text)>;
    // Asks for a theme's new name, offering the present one; nothing when the pilot cancels.
    using AskName = std::function<std::optional<QString>(const QString& name)>;

    // The window over `folders` (ThemeFolders), taking the template from `template_folder`.
    ThemesWindow(std::vector<ThemeFolder> folders, std::string template_folder, OpenTheme open,
                 ShowMessage show_message, QWidget* parent = nullptr);
    ~ThemesWindow() override;

    // Replaces the dialogs (tests).
    void SetQuestionAsker(AskQuestion ask) { ask_question_ = std::move(ask); }
    void SetNameAsker(AskName ask) { ask_name_ = std::move(ask); }
    // Replaces the system's file operations (tests); `ops` must outlive the window.
    void SetFileOps(const LibraryFileOps& ops) { ops_ = &ops; }

    // Lists the folders again, keeping the pictures already drawn of themes that did not change.
    void Refresh();
    // The themes the grid shows now (filtered and sorted), in its order.
    std::vector<ListedTheme> ShownThemes() const;
    // True once every theme listed has its picture.
    bool PicturesDone() const { return pending_ == 0; }

    // The theme selected, if any.
    std::optional<ListedTheme> SelectedTheme() const;

  public slots:
    void OpenSelected();
    void RenameSelected();
    void DeleteSelected();
    void UndoDeletion();

  signals:
    // Every picture of the listing is in.
    void picturesDone();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct Picture;
    void StartReading(const ListedTheme& theme);
    void TakePicture(int generation, const QString& key, const QImage& image,
                     const ThemeReading& reading);
    void ShowItem(QStandardItem& item, const ListedTheme& theme, const ThemeReading* reading);
    void ShowDetails();
    QString FoldersShown() const;
    void WatchFolders();
    void Sort();
    ListedTheme ThemeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const QString& key) const;
    void Select(const QString& key);

    std::vector<ThemeFolder> folders_;
    std::string template_folder_;
    std::string template_bytes_;
    OpenTheme open_;
    ShowMessage show_message_;
    AskQuestion ask_question_;
    AskName ask_name_;
    const LibraryFileOps default_ops_;
    const LibraryFileOps* ops_ = &default_ops_;

    std::vector<ListedTheme> themes_;
    // What reading each theme gave, by its key, kept while the theme stays as it was.
    QHash<QString, std::shared_ptr<const Picture>> pictures_;
    // The grid's row of each theme listed (its place in `themes_`), by the key of its picture.
    QMultiHash<QString, int> rows_;
    std::optional<DeletedTheme> last_deletion_;
    // Each listing's number: a picture of an older listing is still taken, as its key says which
    // theme it shows.
    int generation_ = 0;
    int pending_ = 0;

    QStandardItemModel* model_ = nullptr;
    QSortFilterProxyModel* shown_ = nullptr;
    QListView* grid_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QComboBox* sort_ = nullptr;
    QLabel* details_ = nullptr;
    QLabel* problems_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QPushButton* rename_button_ = nullptr;
    QPushButton* delete_button_ = nullptr;
    QPushButton* undo_button_ = nullptr;
    QFileSystemWatcher* watcher_ = nullptr;
    QTimer* refresh_timer_ = nullptr;
    QThreadPool readers_;
    std::shared_ptr<std::atomic<bool>> closing_;
};

}  // namespace nimbrel
