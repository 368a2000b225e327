// What order taking uses of the fiscal documents: the details shown beside a note's PDF,
// and the NFC-e dialog's entry, which asks for the issuance right.

#include "app/data/access/access_repository.h"
#include "app/modules/fiscal/fiscal_note_info.h"
#include "app/modules/fiscal/nfce_dialog.h"
#include "support/signed_in_station.h"

#include <QTest>

using namespace vorda;
using fakes::Json;

// Checks the fiscal helpers from the outside, with back office data written as JSON. Each row of
// noteInfo_data gives a note and the five texts expected; noteInfo parses the note, builds the
// info and compares the two. nfceDialogEntry signs in a station and puts its own asker and opener
// in place to record what the dialog's entry does. Both stay set between calls, so that test puts
// empty ones back itself.
Q_DECLARE_METATYPE(Json)

class TestFiscalServices : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void noteInfo_data()
    {
        QTest::addColumn<Json>("note");
        QTest::addColumn<QStringList>("info"); // status, message, protocolo, protocoloDataHora, chaveAcesso

        // Date and time are joined day first, with a two-digit year and no seconds: "2026-12-18"
        // and "14:37:05" give "18/12/26 14:37".
        QTest::newRow("authorised")
            << Json{{"situacao", 3}, {"retornoWebService", "Autorizado o uso da NF-e"}, {"protocolo", "135240000012345"},
                    {"dataEntSai", "2026-12-18"}, {"horaEntSai", "14:37:05"}, {"chaveAcesso", "3524 0112"}}
            << QStringList{"Autorizado", "Autorizado o uso da NF-e", "135240000012345", "18/12/26 14:37", "3524 0112"};
        // Only the day counts in the first timestamp and only the time in the second, so the 1970
        // date never shows. The 59 seconds are cut, not rounded up to 09:06.
        QTest::newRow("contingency, date and time as full timestamps")
            << Json{{"situacao", 2}, {"dataEntSai", "2026-01-05T00:00:00"}, {"horaEntSai", "1970-01-01T09:05:59"}}
            << QStringList{"Contingência", "", "", "05/01/26 09:05", ""};
        // March and minute 59 differ on purpose: a format that mixed up month and minutes would
        // give 23:03.
        QTest::newRow("minutes, not the month")
            << Json{{"situacao", 3}, {"dataEntSai", "2026-03-09"}, {"horaEntSai", "23:59"}}
            << QStringList{"Autorizado", "", "", "09/03/26 23:59", ""};
        // A time alone is not shown; without a date the text is empty.
        QTest::newRow("no date") << Json{{"situacao", 3}, {"horaEntSai", "14:37:05"}}
                                 << QStringList{"Autorizado", "", "", "", ""};
        QTest::newRow("no time: the raw date") << Json{{"situacao", 3}, {"dataEntSai", "2026-12-18"}}
                                               << QStringList{"Autorizado", "", "", "2026-12-18", ""};
        QTest::newRow("unreadable time: the raw date")
            << Json{{"situacao", 3}, {"dataEntSai", "2026-12-18"}, {"horaEntSai", "meio-dia"}}
            << QStringList{"Autorizado", "", "", "2026-12-18", ""};
        QTest::newRow("unreadable date: as it came")
            << Json{{"situacao", 3}, {"dataEntSai", "18/12/2026"}, {"horaEntSai", "14:37"}}
            << QStringList{"Autorizado", "", "", "18/12/2026", ""};
        QTest::newRow("no situation reads authorised") << Json::object() << QStringList{"Autorizado", "", "", "", ""};
    }

    void noteInfo()
    {
        QFETCH(Json, note);
        QFETCH(QStringList, info);
        const PdfCustomInfo built = buildFiscalNoteInfo(NotaFiscal::fromJson(note));
        // The key list is the same for each row, so a value the note lacks must still leave its
        // key, with an empty text.
        QCOMPARE(built.keys(), (QStringList{"chaveAcesso", "message", "protocolo", "protocoloDataHora", "status"}));
        QCOMPARE((QStringList{built["status"], built["message"], built["protocolo"], built["protocoloDataHora"],
                              built["chaveAcesso"]}),
                 info);
    }

    // The dialog's program form asks for the issuance right unless issuance is required;
    // an opener put in its place receives the sale instead.
    void nfceDialogEntry()
    {
        AccessRepository::installServerAuthorizer();
        test::SignInStation station;
        station.signIn(QStringLiteral("1234"), 1);
        QStringList asked;
        // Records the question and grants nothing. The lambda refers to a local list, so the asker
        // is emptied at the end.
        AccessRepository::setAsker([&asked](QString subtitle, std::optional<QString>)
                                       -> QCoro::Task<std::optional<AuthorizationAnswer>> {
            asked << subtitle;
            co_return std::nullopt;
        });
        Orcamento sale;
        sale.id = 55;

        test::waitFor(onNFCEDialog(sale));
        QCOMPARE(asked, QStringList{QStringLiteral("Emissão fiscal")});
        asked.clear();
        test::waitFor(onNFCEDialog(sale, true));
        QCOMPARE(asked, QStringList{});

        QList<std::pair<qint64, bool>> opened;
        setNfceDialogOpener([&opened](Orcamento given, bool requiresEmission) -> QCoro::Task<void> {
            opened << std::make_pair(given.id.value_or(0), requiresEmission);
            co_return;
        });
        // The opener gets the sale and the default of the second argument, false, and the right is
        // not asked for.
        test::waitFor(onNFCEDialog(sale));
        setNfceDialogOpener({});
        QCOMPARE(opened, (QList<std::pair<qint64, bool>>{{55, false}}));
        QCOMPARE(asked, QStringList{});
        AccessRepository::setAsker({});
    }
};

QTEST_MAIN(TestFiscalServices)
#include "tst_fiscal_services.moc"
