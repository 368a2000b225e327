/*
 * Checks the port option, starts the fake back office on it and then runs Qt's event loop; the
 * office is a local of main, so it lives until the loop ends. A bad port exits with 2, a failed
 * listen with 1.
 */
#include "fakes/fake_back_office.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>

// The fake back office as a program, for trying the station by hand:
//   vorda-fake-backoffice --port 8787 --demo
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorda-fake-backoffice"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Fake Tavro Ledrano back office on 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Port to listen on (0 picks a free one)."),
                                        QStringLiteral("N"), QStringLiteral("8787"));
    const QCommandLineOption demoOption(QStringLiteral("demo"),
                                        QStringLiteral("Serve the demo data (account \"demo\", "
                                                       "identification 1234)."));
    parser.addOption(portOption);
    parser.addOption(demoOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    // The range check must come before the cast to quint16, which would wrap 65536 to 0 and so ask
    // for a free port.
    if (!ok || port > 65535) {
        std::fprintf(stderr, "invalid port: %s\n", qPrintable(parser.value(portOption)));
        return 2;
    }

    vorda::fakes::FakeBackOffice office;
    if (office.listen(quint16(port)) == 0) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    // Qt::endl flushes, so the line is out before exec() blocks.
    QTextStream(stdout) << "Fake back office listening on " << office.baseUrl() << Qt::endl;
    return app.exec();
}
