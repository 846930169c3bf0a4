/*
 * Builds the Themes window: a filtered, sorted grid of listed themes, each with a picture, caption
 * and tool tip, and buttons to open, rename, delete and undo. Refresh lists the folders into
 * themes_ and a new model, reuses pictures whose PictureKey is unchanged, and queues the rest on a
 * one-thread pool. Each reader posts its result to TakePicture on the window's thread. generation_
 * separates the current listing's results from older ones, and pending_ counts those still out so
 * picturesDone fires once. A folder watcher with a settle timer, and every rename, delete or undo,
 * end in Refresh.
 */
#include "ui/themes_window.h"

#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QShortcut>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>
#include <atomic>
#include <utility>

#include "pictures/theme_picture.h"

namespace nimbrel {

namespace {

// The side of a picture in the grid, and the cell each theme takes with its title.
constexpr int kPictureSide = 96;
constexpr QSize kPictureSize(kPictureSide, kPictureSide);
// Larger than the picture to leave room for the caption's lines under it.
constexpr QSize kCellSize(132, 150);
// How long the folders are let settle after a change before they are listed again: a theme's
// three files arrive one after the other.
constexpr int kSettleMilliseconds = 250;

// Starts above Qt::UserRole so these roles never clash with Qt's display, icon or tool tip roles.
enum Role {
    kKeyRole = Qt::UserRole + 1,  // the theme's folder and name
    kIndexRole,                   // its place in the listing
    kNameRole,                    // its name as sorted: letter case aside
    kDateRole,                    // when it was written
    kFilterRole,                  // what the filter box matches: name, title and description
};

// Matches the order of the sort box's items: 0 is By name, 1 is By date.
enum SortChoice { kByName, kByDate };

QString Text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

QString ThemeKey(const ListedTheme& theme) {
    // Folder and lower-cased name, one per line: names differing only in letter case give the same
    // key, which Select looks up after a Refresh.
    return Text(theme.folder.path) + QLatin1Char('\n') + Text(theme.name).toLower();
}

// A theme's key and the state of its files: a picture drawn for it stays good while this holds.
QString PictureKey(const ListedTheme& theme) {
    // A missing date counts as 0; any change of date or of the file list makes a new key, so the
    // old picture is dropped at the next Refresh and the theme is read again.
    QString key = ThemeKey(theme) + QLatin1Char('\n') + QString::number(theme.modified.value_or(0));
    for (const std::string& file : theme.files) key += QLatin1Char('\n') + Text(file);
    return key;
}

// A picture that stands for one not read yet, or for a theme without one: a pale square.
QImage BlankPicture(bool crossed) {
    QImage picture(kPictureSize, QImage::Format_RGB32);
    picture.fill(qRgb(236, 236, 236));
    // The cross marks a theme for which no picture could be made; the plain square only holds the
    // place while reading is under way.
    if (crossed) {
        QPainter painter(&picture);
        painter.setPen(QColor(190, 190, 190));
        painter.drawLine(0, 0, kPictureSide - 1, kPictureSide - 1);
        painter.drawLine(0, kPictureSide - 1, kPictureSide - 1, 0);
    }
    return picture;
}

// The theme's picture as the simulator's dialog shows it; where that is the template, missing or
// no picture, the clouds drawn from the theme itself, so that themes can be told apart.
QImage ListPicture(const ListedTheme& theme, const ThemeReading& reading) {
    QImage picture;
    if (reading.own_picture) picture.load(Text(theme.PathOf(ThemePart::Picture)), "BMP");
    if (picture.isNull() && reading.contents) {
        picture = RenderCloudsPicture(*reading.contents, kPictureSize);
    }
    if (picture.isNull()) return BlankPicture(true);
    // Fits within 96 by 96 keeping proportions: a 256 by 128 picture becomes 96 by 48.
    return picture.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QString WhenWritten(const ListedTheme& theme) {
    // No date gives an empty string; the time shown is local time.
    if (!theme.modified) return {};
    return QDateTime::fromSecsSinceEpoch(*theme.modified)
        .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// What the grid shows under the picture: the title (else the name) and a mark where it applies.
QString Caption(const ListedTheme& theme, const ThemeReading* reading) {
    QString caption = Text(theme.title.empty() ? theme.name : theme.title);
    if (theme.folder.kind == ThemeFolderKind::VirtualStore)
        caption += QStringLiteral("\n(VirtualStore)");
    // A theme that does not open gets only that mark. The maker's mark is shown only for one that
    // opens, and with no reading yet neither mark appears.
    if (reading && !reading->opens) {
        caption += QStringLiteral("\ndoes not open");
    } else if (reading && !reading->made_by_nimbrel) {
        caption += QStringLiteral("\nnot made by Nimbrel");
    }
    return caption;
}

QString FolderWords(const ThemeFolder& folder) {
    return QDir::toNativeSeparators(Text(folder.path)) +
           (folder.kind == ThemeFolderKind::VirtualStore ? QStringLiteral(" (VirtualStore)")
                                                         : QString());
}

QString Details(const ListedTheme& theme, const ThemeReading* reading) {
    QStringList lines;
    // The first line names the theme file: the listed one when it exists, else the name it would
    // have.
    lines << Text(theme.Has(ThemePart::Theme) ? theme.files[0] : theme.name + ".wtb");
    if (!theme.title.empty()) lines << Text(theme.title);
    if (!theme.description.empty()) lines << Text(theme.description);
    if (theme.modified) lines << WhenWritten(theme);
    lines << FolderWords(theme.folder);
    // Each missing part is shown by its extension, joined with commas.
    if (const std::vector<ThemePart> missing = theme.Missing(); !missing.empty()) {
        QStringList parts;
        for (const ThemePart part : missing) parts << Text(std::string(PartExtension(part)));
        lines << QStringLiteral("missing: ") + parts.join(QStringLiteral(", "));
    }
    if (reading && !reading->opens) {
        lines << QStringLiteral("does not open: ") + Text(reading->why_not);
    } else if (reading && !reading->made_by_nimbrel) {
        lines << QStringLiteral("not made by Nimbrel");
    }
    for (const std::string& problem : theme.problems) lines << Text(problem);
    if (reading && !reading->picture_problem.empty()) lines << Text(reading->picture_problem);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

// What reading a theme gave, without its blocks: all the grid keeps of it.
struct ThemesWindow::Picture {
    QPixmap pixmap;
    // Kept so a cached theme gets the same caption and details at the next Refresh without being
    // read again.
    ThemeReading reading;
};

ThemesWindow::ThemesWindow(std::vector<ThemeFolder> folders, std::string template_folder,
                           OpenTheme open, ShowMessage show_message, QWidget* parent)
    : QWidget(parent, Qt::Window),
      folders_(std::move(folders)),
      template_folder_(std::move(template_folder)),
      open_(std::move(open)),
      show_message_(std::move(show_message)),
      closing_(std::make_shared<std::atomic<bool>>(false)) {
    setObjectName(QStringLiteral("Themes"));
    setWindowTitle(QStringLiteral("Themes"));
    // Default dialogs; SetQuestionAsker and SetNameAsker replace them.
    ask_question_ = [this](const QString& text) {
        return QMessageBox::question(this, windowTitle(), text) == QMessageBox::Yes;
    };
    ask_name_ = [this](const QString& name) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(this, QStringLiteral("Rename"), QStringLiteral("New name:"),
                                  QLineEdit::Normal, name, &ok);
        if (!ok) return std::nullopt;
        return text;
    };
    // One reader at a time: the grid stays quick, and the main window's own work goes on.
    readers_.setMaxThreadCount(1);

    filter_ = new QLineEdit(this);
    filter_->setObjectName(QStringLiteral("Filter"));
    filter_->setPlaceholderText(QStringLiteral("Filter by name, title or description"));
    filter_->setClearButtonEnabled(true);
    sort_ = new QComboBox(this);
    sort_->setObjectName(QStringLiteral("Sort"));
    sort_->addItem(QStringLiteral("By name"));
    sort_->addItem(QStringLiteral("By date"));

    model_ = new QStandardItemModel(this);
    // The grid shows the model through this proxy, so view rows differ from model rows once
    // filtered or sorted; kIndexRole maps back to themes_.
    shown_ = new QSortFilterProxyModel(this);
    shown_->setSourceModel(model_);
    shown_->setFilterRole(kFilterRole);
    shown_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    shown_->setSortCaseSensitivity(Qt::CaseInsensitive);
    // Items are placed again when their data change, such as a picture or caption coming in.
    shown_->setDynamicSortFilter(true);

    grid_ = new QListView(this);
    grid_->setObjectName(QStringLiteral("Grid"));
    grid_->setModel(shown_);
    grid_->setViewMode(QListView::IconMode);
    grid_->setIconSize(kPictureSize);
    grid_->setGridSize(kCellSize);
    grid_->setResizeMode(QListView::Adjust);
    grid_->setMovement(QListView::Static);
    grid_->setWordWrap(true);
    grid_->setSpacing(6);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Return, Enter, Delete and F2 on the grid are handled in eventFilter.
    grid_->installEventFilter(this);

    details_ = new QLabel(this);
    details_->setObjectName(QStringLiteral("Details"));
    details_->setTextFormat(Qt::PlainText);
    details_->setWordWrap(true);
    details_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Room for five lines, so the layout does not jump as the selection changes.
    details_->setMinimumHeight(details_->fontMetrics().lineSpacing() * 5);
    details_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    problems_ = new QLabel(this);
    problems_->setObjectName(QStringLiteral("Problems"));
    problems_->setTextFormat(Qt::PlainText);
    problems_->setWordWrap(true);
    problems_->hide();

    open_button_ = new QPushButton(QStringLiteral("Open"), this);
    open_button_->setObjectName(QStringLiteral("Open"));
    rename_button_ = new QPushButton(QStringLiteral("Rename..."), this);
    rename_button_->setObjectName(QStringLiteral("Rename"));
    delete_button_ = new QPushButton(QStringLiteral("Delete"), this);
    delete_button_->setObjectName(QStringLiteral("Delete"));
    undo_button_ = new QPushButton(QStringLiteral("Undo"), this);
    undo_button_->setObjectName(QStringLiteral("Undo"));
    undo_button_->setEnabled(false);

    auto* top = new QHBoxLayout;
    top->addWidget(filter_, 1);
    top->addWidget(sort_);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open_button_);
    buttons->addWidget(rename_button_);
    buttons->addWidget(delete_button_);
    buttons->addStretch(1);
    buttons->addWidget(undo_button_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grid_, 1);
    layout->addWidget(problems_);
    layout->addWidget(details_);
    layout->addLayout(buttons);
    // 4 × 132 + 60 = 588 wide and 3 × 150 + 200 = 650 high: four columns and three rows of cells
    // with room around them.
    resize(4 * kCellSize.width() + 60, 3 * kCellSize.height() + 200);

    // Filters on each keystroke, matching kFilterRole without regard to letter case.
    connect(filter_, &QLineEdit::textChanged, shown_, &QSortFilterProxyModel::setFilterFixedString);
    connect(sort_, &QComboBox::currentIndexChanged, this, &ThemesWindow::Sort);
    connect(grid_, &QListView::doubleClicked, this, &ThemesWindow::OpenSelected);
    // Follows the current index, which is what ShowDetails and SelectedTheme read.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &ThemesWindow::ShowDetails);
    connect(open_button_, &QPushButton::clicked, this, &ThemesWindow::OpenSelected);
    connect(rename_button_, &QPushButton::clicked, this, &ThemesWindow::RenameSelected);
    connect(delete_button_, &QPushButton::clicked, this, &ThemesWindow::DeleteSelected);
    connect(undo_button_, &QPushButton::clicked, this, &ThemesWindow::UndoDeletion);
    connect(new QShortcut(QKeySequence::Undo, this), &QShortcut::activated, this,
            &ThemesWindow::UndoDeletion);

    watcher_ = new QFileSystemWatcher(this);
    refresh_timer_ = new QTimer(this);
    refresh_timer_->setSingleShot(true);
    refresh_timer_->setInterval(kSettleMilliseconds);
    // Each change restarts the single-shot timer: changes at 0, 100 and 200 ms give one Refresh at
    // 450 ms.
    connect(watcher_, &QFileSystemWatcher::directoryChanged, refresh_timer_,
            qOverload<>(&QTimer::start));
    connect(refresh_timer_, &QTimer::timeout, this, &ThemesWindow::Refresh);

    // Sorting is set before the first Refresh so rows arrive already sorted by name.
    Sort();
    Refresh();
}

ThemesWindow::~ThemesWindow() {
    // The readers hold the window: those not started are dropped, the one running is waited for.
    closing_->store(true);
    readers_.clear();
    readers_.waitForDone();
}

void ThemesWindow::Refresh() {
    // Taken before the model is cleared, which loses the current index, so the same theme can be
    // chosen again afterwards.
    const std::optional<ListedTheme> selected = SelectedTheme();
    // What is still to be read belongs to the listing being replaced.
    readers_.clear();
    const ThemeListing listing = ListThemes(folders_);
    // Read again for each listing; readers started from here on carry their own copy.
    template_bytes_ = TemplateBytes(template_folder_);
    WatchFolders();
    // Results of readers still running from the old listing now only fill the cache, not the rows
    // or pending_.
    ++generation_;
    pending_ = 0;
    themes_ = listing.themes;
    model_->clear();
    rows_.clear();
    // Only pictures of themes still listed unchanged carry over; the rest of the cache is dropped
    // below.
    QHash<QString, std::shared_ptr<const Picture>> kept;
    for (std::size_t i = 0; i < themes_.size(); ++i) {
        const ListedTheme& theme = themes_[i];
        auto* item = new QStandardItem;
        item->setData(ThemeKey(theme), kKeyRole);
        // The place in themes_; the proxy may show the item at another row, so ThemeOf reads this
        // rather than the row.
        item->setData(static_cast<int>(i), kIndexRole);
        item->setData(Text(theme.name).toLower(), kNameRole);
        // A missing date is stored as 0, so in date order those themes come last.
        item->setData(QVariant::fromValue<qint64>(theme.modified.value_or(0)), kDateRole);
        item->setData(Text(theme.name + "\n" + theme.title + "\n" + theme.description),
                      kFilterRole);
        const QString key = PictureKey(theme);
        // Rows are appended in themes_ order, so i is the model row TakePicture updates; several
        // rows with one key each get the picture.
        rows_.insert(key, static_cast<int>(i));
        if (const auto known = pictures_.find(key); known != pictures_.end()) {
            kept.insert(key, *known);
            item->setData((*known)->pixmap, Qt::DecorationRole);
            ShowItem(*item, theme, &(*known)->reading);
        } else {
            item->setData(QPixmap::fromImage(BlankPicture(false)), Qt::DecorationRole);
            ShowItem(*item, theme, nullptr);
            StartReading(theme);
        }
        model_->appendRow(item);
    }
    pictures_ = kept;
    problems_->setText(Text([&] {
        std::string text;
        for (const std::string& problem : listing.problems)
            text += (text.empty() ? "" : "\n") + problem;
        return text;
    }()));
    problems_->setVisible(!listing.problems.empty());
    // Chosen again by folder and name, so a theme whose files changed stays selected.
    if (selected) Select(ThemeKey(*selected));
    ShowDetails();
    // When every picture came from the cache nothing is pending, so picturesDone is sent here.
    if (pending_ == 0) emit picturesDone();
}

void ThemesWindow::StartReading(const ListedTheme& theme) {
    // Counted before starting, so pending_ is not zero while a reader of this listing is out.
    ++pending_;
    const int generation = generation_;
    const QString key = PictureKey(theme);
    readers_.start(
        [this, theme, key, generation, template_bytes = template_bytes_, closing = closing_] {
            // Readers that reach this after the window began closing do nothing.
            if (closing->load()) return;
            ThemeReading reading = ReadListedTheme(theme, template_bytes);
            const QImage image = ListPicture(theme, reading);
            // The contents are needed only to draw the clouds; the rest of the reading is what the
            // grid keeps.
            reading.contents.reset();
            // Queued to the window's thread, where the model and widgets are touched.
            QMetaObject::invokeMethod(
                this,
                [this, generation, key, image, reading] {
                    TakePicture(generation, key, image, reading);
                },
                Qt::QueuedConnection);
        });
}

void ThemesWindow::TakePicture(int generation, const QString& key, const QImage& image,
                               const ThemeReading& reading) {
    auto picture = std::make_shared<Picture>();
    picture->pixmap = QPixmap::fromImage(image);
    picture->reading = reading;
    // Stored before the generation check: a picture for an older listing still serves the same key
    // at the next Refresh.
    pictures_.insert(key, picture);
    // An older listing's result neither updates rows nor counts toward pending_, which was reset
    // when the listing changed.
    if (generation != generation_) return;
    for (const int row : rows_.values(key)) {
        QStandardItem* item = model_->item(row);
        item->setData(picture->pixmap, Qt::DecorationRole);
        ShowItem(*item, themes_[static_cast<std::size_t>(row)], &picture->reading);
    }
    ShowDetails();
    if (--pending_ == 0) emit picturesDone();
}

void ThemesWindow::ShowItem(QStandardItem& item, const ListedTheme& theme,
                            const ThemeReading* reading) {
    item.setText(Caption(theme, reading));
    // The tool tip holds the full details, which ShowDetails reuses for the label.
    item.setToolTip(Details(theme, reading));
}

void ThemesWindow::ShowDetails() {
    const QModelIndex current = grid_->currentIndex();
    const bool chosen = current.isValid();
    // With nothing chosen the label lists the folders instead, and the buttons that need a theme
    // are disabled.
    details_->setText(chosen ? current.data(Qt::ToolTipRole).toString() : FoldersShown());
    open_button_->setEnabled(chosen);
    rename_button_->setEnabled(chosen);
    delete_button_->setEnabled(chosen);
}

// With no theme chosen, where the window looks: a pilot with an empty grid sees which folders
// hold no theme.
QString ThemesWindow::FoldersShown() const {
    QStringList lines;
    lines << (themes_.empty() ? QStringLiteral("No themes in:") : QStringLiteral("Themes in:"));
    for (const ThemeFolder& folder : folders_) lines << FolderWords(folder);
    return lines.join(QLatin1Char('\n'));
}

void ThemesWindow::WatchFolders() {
    for (const ThemeFolder& folder : folders_) {
        const QString path = Text(folder.path);
        // Only existing folders not yet watched are added; one missing now is tried again at each
        // Refresh.
        if (!watcher_->directories().contains(path) && QDir(path).exists()) watcher_->addPath(path);
    }
}

void ThemesWindow::Sort() {
    const bool by_date = sort_->currentIndex() == kByDate;
    shown_->setSortRole(by_date ? kDateRole : kNameRole);
    // The newest first: the theme made last is the one looked for.
    shown_->sort(0, by_date ? Qt::DescendingOrder : Qt::AscendingOrder);
}

ListedTheme ThemesWindow::ThemeOf(const QModelIndex& index) const {
    // Reads the stored index, so it works for proxy indexes whatever the filter or sort.
    return themes_[static_cast<std::size_t>(index.data(kIndexRole).toInt())];
}

QModelIndex ThemesWindow::IndexOf(const QString& key) const {
    // Searches only rows the proxy shows: a theme hidden by the filter is not found, and Select
    // leaves the choice as it is.
    for (int row = 0; row < shown_->rowCount(); ++row) {
        const QModelIndex index = shown_->index(row, 0);
        if (index.data(kKeyRole).toString() == key) return index;
    }
    return {};
}

void ThemesWindow::Select(const QString& key) {
    if (const QModelIndex index = IndexOf(key); index.isValid()) {
        grid_->setCurrentIndex(index);
        grid_->scrollTo(index);
    }
}

std::vector<ListedTheme> ThemesWindow::ShownThemes() const {
    std::vector<ListedTheme> shown;
    for (int row = 0; row < shown_->rowCount(); ++row)
        shown.push_back(ThemeOf(shown_->index(row, 0)));
    return shown;
}

std::optional<ListedTheme> ThemesWindow::SelectedTheme() const {
    // Nothing while the grid is not made yet.
    if (!grid_) return std::nullopt;
    const QModelIndex current = grid_->currentIndex();
    if (!current.isValid()) return std::nullopt;
    return ThemeOf(current);
}

void ThemesWindow::OpenSelected() {
    if (const std::optional<ListedTheme> theme = SelectedTheme()) {
        open_(Text(theme->PathOf(ThemePart::Theme)));
    }
}

void ThemesWindow::RenameSelected() {
    const std::optional<ListedTheme> theme = SelectedTheme();
    if (!theme) return;
    const std::optional<QString> name = ask_name_(Text(theme->name));
    if (!name) return;
    ListedTheme renamed = *theme;
    // The new name is taken only when RenameTheme returns; on failure the old name is selected
    // again after the Refresh.
    try {
        RenameTheme(*theme, name->toStdString(), *ops_);
        renamed.name = name->toStdString();
    } catch (const ThemeActionError& error) {
        show_message_(QMessageBox::Warning, Text(error.what()));
    }
    // Listed at once, without waiting for the watcher, so Select can find the renamed theme.
    Refresh();
    Select(ThemeKey(renamed));
}

void ThemesWindow::DeleteSelected() {
    const std::optional<ListedTheme> theme = SelectedTheme();
    if (!theme) return;
    try {
        // A ThemeActionError from either deletion below is caught by the outer try and shown.
        try {
            // If this throws another error, last_deletion_ keeps any earlier deletion and Undo
            // still offers it.
            last_deletion_ = DeleteTheme(*theme, Deletion::ToTrash, *ops_);
        } catch (const NoTrashError& error) {
            const QString question =
                Text(error.what()) +
                QStringLiteral("\n\nDelete \"%1\" for good? This cannot be undone.")
                    .arg(Text(theme->name));
            // Deleted for good only on yes; nothing can then be undone, so any earlier deletion is
            // forgotten too.
            if (ask_question_(question)) {
                DeleteTheme(*theme, Deletion::ForGood, *ops_);
                last_deletion_.reset();
            }
        }
    } catch (const ThemeActionError& error) {
        show_message_(QMessageBox::Warning, Text(error.what()));
    }
    // Undo is enabled exactly while a deletion to the trash is remembered.
    undo_button_->setEnabled(last_deletion_.has_value());
    Refresh();
}

void ThemesWindow::UndoDeletion() {
    if (!last_deletion_) return;
    // Taken out before restoring, so a failed restore is not offered again.
    const DeletedTheme deleted = *std::exchange(last_deletion_, std::nullopt);
    undo_button_->setEnabled(false);
    try {
        RestoreTheme(deleted, *ops_);
    } catch (const ThemeActionError& error) {
        show_message_(QMessageBox::Warning, Text(error.what()));
    }
    Refresh();
    // Only the folder and name are needed to build the key Select looks up.
    ListedTheme restored;
    restored.name = deleted.name;
    restored.folder = deleted.folder;
    Select(ThemeKey(restored));
}

bool ThemesWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only key presses on the grid are caught; returning true keeps the list view from also acting
    // on them.
    if (watched == grid_ && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                OpenSelected();
                return true;
            case Qt::Key_Delete:
                DeleteSelected();
                return true;
            case Qt::Key_F2:
                RenameSelected();
                return true;
            default:
                break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace nimbrel
