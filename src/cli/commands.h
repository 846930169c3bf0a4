#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>
#include <string>

namespace nimbrel::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// The command line asks for something the program cannot do. `command` names the command whose
// help the user should read, empty for the program's own.
class UsageError : public std::runtime_error {
  public:
    UsageError(const std::string& message, QString command = {})
        : std::runtime_error(message), command_(std::move(command)) {}
    const QString& command() const { return command_; }

  private:
    QString command_;
};

// Each command takes the program name followed by its own arguments and returns the exit code.
// Failures are thrown: UsageError, FileError, or another std::exception with a message for the
// user.
int RunGenerate(const QStringList& arguments);
int RunInspect(const QStringList& arguments);
int RunRender(const QStringList& arguments);
int RunExtract(const QStringList& arguments);
int RunWeather(const QStringList& arguments);
int RunList(const QStringList& arguments);
int RunRename(const QStringList& arguments);
int RunDelete(const QStringList& arguments);

// Writes `text` to standard output and makes sure it got there.
void PrintToStdout(const std::string& text);

}  // namespace nimbrel::cli
