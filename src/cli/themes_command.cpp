// `list`, `rename` and `delete`: the pilot's themes where `--name` puts them, as the window's
// "Themes" shows them, renamed and deleted with their three files together.

#include <QCommandLineParser>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "app/theme_library.h"
#include "command_line.h"
#include "commands.h"
#include "host/file_system.h"
#include "host/theme_location.h"
#include "host/user_folder.h"
#include "theme/text.h"
#include "theme_destination.h"

namespace nimbrel::cli {
namespace {

// These names go both to ParseCommandLine and to UsageError, so usage messages name the command
// that failed.
const QString kList = QStringLiteral("list");
const QString kRename = QStringLiteral("rename");
const QString kDelete = QStringLiteral("delete");

const QString kFolderOption = QStringLiteral("folder");

// Building the path from a u8string makes std::filesystem read the bytes as UTF-8 rather than in
// the narrow native encoding, so non-ASCII folder names survive.
std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Holds the folders searched, in the order ThemeFolders gives them, and what ListThemes found in
// them: themes and unreadable-folder problems.
struct Library {
    std::string fallback_folder;
    std::vector<ThemeFolder> folders;
    ThemeListing listing;
};

// The fallback folder must be known first because ThemeFolders takes it. A simulator lookup
// warning is printed before the listing starts.
Library ReadLibrary() {
    Library library;
    library.fallback_folder = WritableProgramFolder();
    if (const std::string warning = SimulatorLookupWarning(); !warning.empty()) Warn(warning);
    library.folders = ThemeFolders(library.fallback_folder);
    library.listing = ListThemes(library.folders);
    return library;
}

// For example, two folders give "\"A\", \"B\"" in shown form, and an empty vector gives an empty
// string.
std::string FolderNames(const std::vector<ThemeFolder>& folders) {
    std::string names;
    for (const ThemeFolder& folder : folders) {
        names += (names.empty() ? "\"" : ", \"") + ShownPath(folder.path) + "\"";
    }
    return names;
}

// With no modification time, this returns an empty QString, which ThemeJson writes as JSON null.
// For example, 0 seconds gives "1970-01-01T00:00:00Z".
QString ModifiedText(const ListedTheme& theme) {
    if (!theme.modified) return {};
    return QDateTime::fromSecsSinceEpoch(*theme.modified).toUTC().toString(Qt::ISODate);
}

// "missing" holds part extensions such as "bmp". "problems" lists the listing's problems for the
// theme first, then any picture problem from reading it.
QJsonObject ThemeJson(const ListedTheme& theme, const ThemeReading& reading) {
    QJsonArray missing;
    for (const ThemePart part : theme.Missing()) {
        missing.append(QString::fromUtf8(PartExtension(part).data(),
                                         static_cast<qsizetype>(PartExtension(part).size())));
    }
    QJsonArray problems;
    for (const std::string& problem : theme.problems)
        problems.append(QString::fromStdString(problem));
    if (!reading.picture_problem.empty()) {
        problems.append(QString::fromStdString(reading.picture_problem));
    }
    const QString modified = ModifiedText(theme);
    // These keys are the ones the --json help promises; renaming one changes the tool's output
    // format.
    return {
        {QStringLiteral("name"), QString::fromStdString(theme.name)},
        {QStringLiteral("title"), QString::fromStdString(theme.title)},
        {QStringLiteral("description"), QString::fromStdString(theme.description)},
        {QStringLiteral("modified"), modified.isEmpty() ? QJsonValue() : QJsonValue(modified)},
        {QStringLiteral("folder"), QString::fromStdString(ShownPath(theme.folder.path))},
        {QStringLiteral("virtual_store"), theme.folder.kind == ThemeFolderKind::VirtualStore},
        {QStringLiteral("opens"), reading.opens},
        {QStringLiteral("made_by_nimbrel"), reading.made_by_nimbrel},
        {QStringLiteral("why_not"), QString::fromStdString(reading.why_not)},
        {QStringLiteral("missing"), missing},
        {QStringLiteral("problems"), problems},
    };
}

// The first line is "NAME: TITLE", or just NAME when there is no title. The lines after it are
// indented by two spaces.
std::string ThemeText(const ListedTheme& theme, const ThemeReading& reading) {
    std::string text = theme.name + (theme.title.empty() ? "" : ": " + theme.title) + "\n";
    if (!theme.description.empty()) text += "  " + theme.description + "\n";
    // Without a modification time, the line reads only `in "FOLDER"`.
    text += "  " + (theme.modified ? ModifiedText(theme).toStdString() + " in " : "in ");
    text += "\"" + ShownPath(theme.folder.path) + "\"";
    if (theme.folder.kind == ThemeFolderKind::VirtualStore) text += " (VirtualStore)";
    text += "\n";
    if (const std::vector<ThemePart> missing = theme.Missing(); !missing.empty()) {
        text += "  missing:";
        for (const ThemePart part : missing) text += " " + std::string(PartExtension(part));
        text += "\n";
    }
    // At most one of these lines appears: "not made by Nimbrel" only for a theme that does open.
    if (!reading.opens) {
        text += "  does not open: " + reading.why_not + "\n";
    } else if (!reading.made_by_nimbrel) {
        text += "  not made by Nimbrel\n";
    }
    for (const std::string& problem : theme.problems) text += "  " + problem + "\n";
    if (!reading.picture_problem.empty()) text += "  " + reading.picture_problem + "\n";
    return text;
}

// Only `rename` and `delete` take --folder; `list` shows every folder.
void AddFolderOption(QCommandLineParser& parser) {
    parser.addOption({kFolderOption,
                      QStringLiteral("The folder of the theme, where a theme of that name is in "
                                     "more than one of the folders `list` shows."),
                      QStringLiteral("DIR")});
}

// The theme named `name` (letter case aside, as the simulator's folders take it), in the folder
// --folder names when given. Throws when there is none, or one in more than one folder.
ListedTheme FindTheme(const Library& library, const QCommandLineParser& parser,
                      const std::string& name) {
    // isSet is checked apart from the value because the value is empty when the option is absent.
    const bool in_folder = parser.isSet(kFolderOption);
    const std::string folder = Utf8(parser.value(kFolderOption));
    std::vector<const ListedTheme*> found;
    for (const ListedTheme& theme : library.listing.themes) {
        // The length check first means "Storm" never matches "Storms", whatever SameLetters
        // compares.
        if (theme.name.size() != name.size() || !SameLetters(theme.name, name)) continue;
        std::error_code error;
        // equivalent compares the folders themselves, so differently spelled paths to one folder
        // match. With the error_code overload, a missing or unreadable folder yields false and
        // skips the theme instead of throwing.
        if (in_folder &&
            !std::filesystem::equivalent(FsPath(theme.folder.path), FsPath(folder), error)) {
            continue;
        }
        found.push_back(&theme);
    }
    if (found.empty()) {
        // An unreadable folder may be why the theme is not found, so its problems are warned
        // before failing.
        for (const std::string& problem : library.listing.problems) Warn(problem);
        throw std::runtime_error(
            "no theme \"" + name + "\" in " +
            (in_folder ? "\"" + ShownPath(folder) + "\"" : FolderNames(library.folders)));
    }
    // The same name in two folders, such as the simulator's folder and its VirtualStore copy, is
    // not guessed at; --folder must pick one.
    if (found.size() > 1) {
        std::vector<ThemeFolder> folders;
        for (const ListedTheme* theme : found) folders.push_back(theme->folder);
        throw std::runtime_error("a theme \"" + name + "\" is in " + FolderNames(folders) +
                                 "; choose one with --folder");
    }
    // Returns a copy, so the caller keeps the theme's old names and paths after renaming or
    // deleting.
    return *found.front();
}

// Empty entries are skipped, so a theme with parts missing lists only the files it has.
std::string FileNames(const ListedTheme& theme) {
    std::string names;
    for (const std::string& file : theme.files) {
        if (!file.empty()) names += (names.empty() ? "" : ", ") + file;
    }
    return names;
}

}  // namespace

int RunList(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Lists the themes where --name puts them, as the window's \"Themes\" shows them: the "
        "simulator's themes folder (on Windows with its VirtualStore copy) and the program "
        "folder (or the user's) where themes go without a simulator. For each: its name, title "
        "and description, when it was written, its folder, whether Nimbrel opens it (and made "
        "it), and the parts (wtb, wt, bmp) that are missing. A folder that cannot be read is "
        "reported and makes the exit status 1."));
    parser.addOption({QStringLiteral("json"),
                      QStringLiteral("Print a JSON array, one object per theme: name, title, "
                                     "description, modified (ISO 8601, UTC), folder, "
                                     "virtual_store, opens, made_by_nimbrel, why_not, missing "
                                     "(such as [\"bmp\"]) and problems.")});
    // False means the parser already printed help or a version, so there is nothing else to do.
    if (!ParseCommandLine(parser, kList, QStringLiteral(" [options]"), arguments)) {
        return kExitSuccess;
    }
    if (!parser.positionalArguments().isEmpty()) throw UsageError("list takes no file", kList);
    const Library library = ReadLibrary();
    // The template is read once and shared by every theme's reading.
    const std::string template_bytes = TemplateBytes(library.fallback_folder);
    QJsonArray json;
    std::string text;
    // Both the JSON and the text are built for each theme, but only one of them is printed.
    for (const ListedTheme& theme : library.listing.themes) {
        const ThemeReading reading = ReadListedTheme(theme, template_bytes);
        json.append(ThemeJson(theme, reading));
        text += ThemeText(theme, reading);
    }
    if (parser.isSet(QStringLiteral("json"))) {
        PrintToStdout(QJsonDocument(json).toJson(QJsonDocument::Indented).toStdString());
    } else if (library.listing.themes.empty()) {
        PrintToStdout("no themes in " + FolderNames(library.folders) + "\n");
    } else {
        PrintToStdout(text);
    }
    // Problems are warned after the listing, so standard output stays complete. Any problem makes
    // the exit status 1 even when themes were listed.
    for (const std::string& problem : library.listing.problems) Warn(problem);
    return library.listing.problems.empty() ? kExitSuccess : kExitFailure;
}

int RunRename(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Renames the theme OLD to NEW: its theme file, descriptor and picture together; the "
        "title in the descriptor stays as it is. A NEW that a theme's file in that folder has "
        "already, an empty one, or one holding /, \\ or : is refused (exit 1), and nothing is "
        "renamed; should the system fail half-way, what was renamed is put back."));
    parser.addPositionalArgument(QStringLiteral("OLD"), QStringLiteral("The theme's name."));
    parser.addPositionalArgument(QStringLiteral("NEW"), QStringLiteral("Its new name."));
    AddFolderOption(parser);
    if (!ParseCommandLine(parser, kRename, QStringLiteral(" [options] OLD NEW"), arguments)) {
        return kExitSuccess;
    }
    const QStringList names = parser.positionalArguments();
    if (names.size() != 2)
        throw UsageError("rename takes the theme's name and its new name", kRename);
    const Library library = ReadLibrary();
    // The theme is found before the new name is looked at; RenameTheme checks and refuses the new
    // name.
    const ListedTheme theme = FindTheme(library, parser, Utf8(names[0]));
    const std::string new_name = Utf8(names[1]);
    RenameTheme(theme, new_name);
    // `theme` is the copy found before renaming, so this shows the old path along with the file
    // names.
    PrintToStdout("renamed \"" + ShownPath(theme.PathOf(ThemePart::Theme)) + "\" to \"" + new_name +
                  "\" (" + FileNames(theme) + ")\n");
    return kExitSuccess;
}

int RunDelete(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Moves the theme NAME to the system's trash (the Recycle Bin on Windows): its theme "
        "file, descriptor and picture together. Where the trash does not take it, nothing is "
        "deleted and the exit status is 1; --for-good then deletes it."));
    parser.addPositionalArgument(QStringLiteral("NAME"), QStringLiteral("The theme's name."));
    parser.addOption({QStringLiteral("for-good"),
                      QStringLiteral("Delete the files for good instead of moving them to the "
                                     "trash.")});
    AddFolderOption(parser);
    if (!ParseCommandLine(parser, kDelete, QStringLiteral(" [options] NAME"), arguments)) {
        return kExitSuccess;
    }
    const QStringList names = parser.positionalArguments();
    if (names.size() != 1) throw UsageError("delete takes one theme's name", kDelete);
    const Library library = ReadLibrary();
    const ListedTheme theme = FindTheme(library, parser, Utf8(names[0]));
    const bool for_good = parser.isSet(QStringLiteral("for-good"));
    try {
        // Only NoTrashError gets the --for-good hint; every other error passes through unchanged.
        DeleteTheme(theme, for_good ? Deletion::ForGood : Deletion::ToTrash);
    } catch (const NoTrashError& error) {
        throw std::runtime_error(std::string(error.what()) + " (--for-good deletes it)");
    }
    // As with rename, the path and file names come from the copy taken before the files went.
    PrintToStdout(std::string(for_good ? "deleted" : "moved to the trash") + " \"" +
                  ShownPath(theme.PathOf(ThemePart::Theme)) + "\" (" + FileNames(theme) + ")\n");
    return kExitSuccess;
}

}  // namespace nimbrel::cli
