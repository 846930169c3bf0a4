#pragma once

#include <QCommandLineParser>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "commands.h"
#include "theme/text.h"

namespace nimbrel::cli {

// Qt's parse error in the tool's own words: "unknown option \"--bogus\"" for Qt's "Unknown option
// 'bogus'.", and so on.
inline std::string ParseErrorText(const QCommandLineParser& parser) {
    const QStringList unknown = parser.unknownOptionNames();
    if (!unknown.isEmpty()) {
        const QString& name = unknown.first();
        return std::string("unknown option \"") + (name.size() == 1 ? "-" : "--") +
               name.toStdString() + "\"";
    }
    static const QRegularExpression missing(QStringLiteral("^Missing value after '(.*)'\\.$"));
    static const QRegularExpression unexpected(
        QStringLiteral("^Unexpected value after '(.*)'\\.$"));
    const QString text = parser.errorText();
    if (const QRegularExpressionMatch match = missing.match(text); match.hasMatch()) {
        return match.captured(1).toStdString() + " needs a value";
    }
    if (const QRegularExpressionMatch match = unexpected.match(text); match.hasMatch()) {
        return match.captured(1).toStdString() + " takes no value";
    }
    QString message = text;
    if (message.endsWith(QLatin1Char('.'))) message.chop(1);
    if (!message.isEmpty()) message[0] = message[0].toLower();
    return message.toStdString();
}

// Parses a command's arguments. False when help was asked for and printed; throws UsageError for
// an unknown option or a missing value. Only -h/--help is added: Qt's own --help-all and its
// options for the window system mean nothing here.
inline bool ParseCommandLine(QCommandLineParser& parser, const QString& command,
                             const QString& usage_tail, const QStringList& arguments) {
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Show this help and exit."));
    parser.addOption(help);
    if (!parser.parse(arguments)) throw UsageError(ParseErrorText(parser), command);
    if (!parser.isSet(help)) return true;
    // Qt's usage line names the executable by its whole path; ours names the command.
    QString text = parser.helpText();
    const qsizetype line_end = text.indexOf(QLatin1Char('\n'));
    text.replace(0, line_end, QStringLiteral("Usage: nimbrel-cli ") + command + usage_tail);
    PrintToStdout(text.toStdString());
    return false;
}

inline std::string Utf8(const QString& text) {
    return text.toStdString();
}

// The text of a --seed option: a whole number of 64 bits. Throws UsageError for `command`.
inline std::uint64_t ParseSeed(const QString& text, const QString& command) {
    const std::string digits = Utf8(text);
    const std::optional<std::uint64_t> seed = ParseWholeNumber<std::uint64_t>(digits);
    if (!seed) {
        throw UsageError("--seed takes a whole number from 0 to " +
                             std::to_string(std::numeric_limits<std::uint64_t>::max()) +
                             ", not \"" + digits + "\"",
                         command);
    }
    return *seed;
}

}  // namespace nimbrel::cli
