#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <string>

#include "commands.h"

namespace nimbrel::cli {

// Parses a command's arguments. False when help was asked for and printed; throws UsageError for
// an unknown option or a missing value.
inline bool ParseCommandLine(QCommandLineParser& parser, const QString& command,
                             const QString& usage_tail, const QStringList& arguments) {
    const QCommandLineOption help = parser.addHelpOption();
    if (!parser.parse(arguments)) throw UsageError(parser.errorText().toStdString(), command);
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

}  // namespace nimbrel::cli
