#pragma once

// The tests' stand-in for the aviation weather service: tests/fetch/weather_server.py run on
// 127.0.0.1, over plain HTTP or over TLS with a certificate the tests trust (signed by
// fixtures/ca.pem) or one nothing trusts. Needs NIMBREL_PYTHON (the interpreter),
// NIMBREL_WEATHER_SERVER (the script) and NIMBREL_TEST_CERTIFICATES (its fixtures folder).

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <vector>

namespace nimbrel::testing {

class WeatherServer {
  public:
    enum class Kind { kHttp, kHttpsTrusted, kHttpsUntrusted };

    explicit WeatherServer(Kind kind = Kind::kHttp) : kind_(kind) {
        QStringList arguments{QStringLiteral(NIMBREL_WEATHER_SERVER), QStringLiteral("--log"),
                              LogPath()};
        if (kind != Kind::kHttp) {
            const QString name = kind == Kind::kHttpsTrusted ? QStringLiteral("server")
                                                             : QStringLiteral("untrusted");
            arguments << QStringLiteral("--cert") << Certificate(name + QStringLiteral(".pem"))
                      << QStringLiteral("--key") << Certificate(name + QStringLiteral("-key.pem"));
        }
        process_.setProgram(QStringLiteral(NIMBREL_PYTHON));
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
        if (!process_.waitForStarted(30000)) {
            ADD_FAILURE() << "the weather server did not start: "
                          << process_.errorString().toStdString();
            return;
        }
        // The port, on a line of its own once the server listens.
        QByteArray line;
        while (!line.endsWith('\n') && process_.state() == QProcess::Running &&
               process_.waitForReadyRead(30000)) {
            line += process_.readLine();
        }
        port_ = line.trimmed().toInt();
        if (port_ <= 0) ADD_FAILURE() << "the weather server gave no port: " << line.toStdString();
    }

    ~WeatherServer() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(30000);
        }
    }

    WeatherServer(const WeatherServer&) = delete;
    WeatherServer& operator=(const WeatherServer&) = delete;

    bool running() const { return port_ > 0; }

    // "http://127.0.0.1:PORT/normal" for "normal": the address of one of the server's answers.
    QString Address(const QString& scenario) const {
        return (kind_ == Kind::kHttp ? QStringLiteral("http") : QStringLiteral("https")) +
               QStringLiteral("://127.0.0.1:") + QString::number(port_) + QLatin1Char('/') +
               scenario;
    }

    // The requests the server got, oldest first: each with "path", "query" and "user_agent".
    std::vector<QJsonObject> Requests() const {
        std::vector<QJsonObject> requests;
        QFile log(LogPath());
        if (!log.open(QIODevice::ReadOnly)) return requests;
        for (const QByteArray& line : log.readAll().split('\n')) {
            if (!line.isEmpty()) requests.push_back(QJsonDocument::fromJson(line).object());
        }
        return requests;
    }

    // The fixtures folder's file of that name: ca.pem is the authority that signed the trusted
    // server's certificate.
    static QString Certificate(const QString& name) {
        return QDir(QStringLiteral(NIMBREL_TEST_CERTIFICATES)).filePath(name);
    }

  private:
    QString LogPath() const { return log_folder_.filePath(QStringLiteral("requests.log")); }

    Kind kind_;
    QTemporaryDir log_folder_;
    QProcess process_;
    int port_ = 0;
};

}  // namespace nimbrel::testing
