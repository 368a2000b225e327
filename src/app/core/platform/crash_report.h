#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <exception>
#include <optional>

namespace vorda {

// The crash-report client's settings. The address is a deployment setting, read from
// "config/crashreport.json" ({"address": "https://..."}) under the application-data
// folder; none is built in, and without one reports stay on disk.
struct CrashReportSettings {
    std::optional<QUrl> address;
    // Reports carry personal context: the labels of the buttons the user pressed last and
    // the program's path. Never the text typed into fields.
    bool sendPersonalContext = true;
};

// The crash-report client: writes a report of what escapes the station (an uncaught
// exception reaching std::terminate, a fatal signal, the failure of a task nobody
// awaited) as a text file in its folder, and sends reports to the configured address.
// Secrets are scrubbed from every text it writes.
class CrashReporter {
public:
    static CrashReportSettings readSettings(const QString &configFile);

    // Installs the terminate handler, the fatal-signal handlers and the handler of
    // failed top-level tasks; reports go to reportFolder.
    static void start(const QString &reportFolder, CrashReportSettings settings);
    // Takes the handlers away again (tests).
    static void stop();
    static bool isStarted();
    static QString reportFolder();

    // Writes a report now; gives its file path (empty when it could not be written).
    static QString writeReport(const QString &kind, const QString &text);
    static QString writeReport(const QString &kind, const QString &tag, std::exception_ptr error);

    // Remembers the label of a control the user pressed (the last few go into reports).
    static void addBreadcrumb(const QString &text);
    // Records button presses as breadcrumbs (the client's binding to the UI).
    static void bindToUi();

    // Reports written and not yet sent.
    static QStringList pendingReports();
    // Sends every pending report to the configured address, removing those the address
    // accepted. Without an address it does nothing.
    static QCoro::Task<void> sendPending();

    // Removes bearer tokens, supervisor tokens and identifications from a text.
    static QString scrub(const QString &text);
};

} // namespace vorda
