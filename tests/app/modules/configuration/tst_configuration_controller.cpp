/*
 * Checks how the configuration controller pairs each report with a printer. Loading asks a fetcher
 * for the reports of two modules in a fixed order, takes the default printer from the store or
 * falls back to a built-in name, and lets a stored map override the printer per report code. The
 * fetcher is faked, while the store is real and lives in a temporary folder opened for each test.
 * Anything a test wants stored must be written before loadReportConfigs() runs.
 */
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "app/modules/configuration/configuration_controller.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QtTest>

#include <memory>
#include <stdexcept>

using namespace vorda;
using records::Json;
using Printers = QList<std::pair<QString, std::optional<QString>>>;
// The alias is needed because the commas inside the template arguments would split the macro's
// argument.
Q_DECLARE_METATYPE(Printers)

namespace {

ConfiguracaoRelatorioItem report(const char *code)
{
    return ConfiguracaoRelatorioItem::fromJson(Json{{"codigoRelatorio", code}});
}

// Two reports of sales and one of fiscal notes; the modules asked, in order.
struct FakeReports {
    // The module is noted before a failure is thrown, so a failed request still shows up in this
    // list.
    QStringList asked;
    QStringList failing;

    // The lambda holds a pointer to this object, so a FakeReports has to outlive the controller
    // that uses its fetcher. The tests declare it first for that reason.
    ConfigurationController::ReportConfigFetcher fetcher()
    {
        return [this](const QString &module) -> QCoro::Task<std::vector<ConfiguracaoRelatorioItem>> {
            asked << module;
            if (failing.contains(module))
                throw std::runtime_error("HTTP 500");
            if (module == QLatin1String("orcamento"))
                co_return std::vector{report("PEDIDO"), report("CUPOM")};
            co_return std::vector{report("DANFE")};
        };
    }
};

// Flattens the controller's pairs to report code and printer, in the controller's order. A report
// without a code becomes an empty string.
Printers printersOf(const ConfigurationController &controller)
{
    Printers printers;
    for (const auto &[config, printer] : controller.reportPrinters())
        printers.append({config.codigoRelatorio.value_or(QString()), printer});
    return printers;
}

} // namespace

class TestConfigurationController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void constructorReadsNothing();
    void loadReportConfigs_data();
    void loadReportConfigs();
    void failedModuleGivesEmptyList();
    void memoryPrinterNotAMapFails();

private:
    std::unique_ptr<test::ScopedAppData> m_appData;
};

void TestConfigurationController::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    // The store works on files in the temporary folder, so the folder is made first, and cleanup()
    // closes the store before removing it.
    Store::initialize(m_appData->appDataPath());
}

void TestConfigurationController::cleanup()
{
    Store::closeAll();
    m_appData.reset();
}

void TestConfigurationController::constructorReadsNothing()
{
    FakeReports reports;
    ConfigurationController controller(reports.fetcher());
    QVERIFY(controller.reportPrinters().empty());
    QVERIFY(!controller.defaultPrinter());
    for (bool changed : controller.hasChange())
        QVERIFY(!changed);
    QVERIFY(reports.asked.isEmpty());
    // The store is checked too: creating a controller must not write the fallback printer, which
    // loading does.
    QVERIFY(test::waitFor(Memory1::read(Keys::defaultPrinter)).is_null());
}

void TestConfigurationController::loadReportConfigs_data()
{
    // A null Json means the key is not written at all, so the test covers an absent key and not a
    // stored null.
    QTest::addColumn<Json>("storedDefault");
    QTest::addColumn<Json>("storedMemory");
    QTest::addColumn<QString>("defaultPrinter");
    QTest::addColumn<Printers>("printers");
    using P = std::optional<QString>;
    QTest::newRow("nothing stored")
        << Json() << Json() << "Padrao Ledrano"
        << Printers{{"PEDIDO", P("Padrao Ledrano")}, {"CUPOM", P("Padrao Ledrano")},
                    {"DANFE", P("Padrao Ledrano")}};
    QTest::newRow("stored default")
        << Json("Caixa") << Json() << "Caixa"
        << Printers{{"PEDIDO", P("Caixa")}, {"CUPOM", P("Caixa")}, {"DANFE", P("Caixa")}};
    // The map wins for the two codes it names, CUPOM falls back to the default "Caixa", and OUTRO
    // matches no loaded report and is ignored. The order follows the reports, not the map.
    QTest::newRow("memory names printers")
        << Json("Caixa") << Json{{"DANFE", "Fiscal"}, {"PEDIDO", "Cozinha"}, {"OUTRO", "X"}}
        << "Caixa"
        << Printers{{"PEDIDO", P("Cozinha")}, {"CUPOM", P("Caixa")}, {"DANFE", P("Fiscal")}};
    QTest::newRow("memory without default")
        << Json() << Json{{"CUPOM", "Balcao"}} << "Padrao Ledrano"
        << Printers{{"PEDIDO", P("Padrao Ledrano")}, {"CUPOM", P("Balcao")},
                    {"DANFE", P("Padrao Ledrano")}};
    QTest::newRow("empty memory map")
        << Json("Caixa") << Json::object() << "Caixa"
        << Printers{{"PEDIDO", P("Caixa")}, {"CUPOM", P("Caixa")}, {"DANFE", P("Caixa")}};
}

void TestConfigurationController::loadReportConfigs()
{
    QFETCH(Json, storedDefault);
    QFETCH(Json, storedMemory);
    QFETCH(QString, defaultPrinter);
    QFETCH(Printers, printers);
    if (!storedDefault.is_null())
        test::waitFor(Memory1::write(Keys::defaultPrinter, storedDefault));
    if (!storedMemory.is_null())
        test::waitFor(Memory1::write(Keys::memoryPrinter, storedMemory));

    FakeReports reports;
    ConfigurationController controller(reports.fetcher());
    QSignalSpy changed(&controller, &ConfigurationController::changed);
    test::waitFor(controller.loadReportConfigs());

    // The modules are asked one after the other in this order, and the printer list below depends
    // on it.
    QCOMPARE(reports.asked, (QStringList{"orcamento", "notafiscal"}));
    QCOMPARE(controller.defaultPrinter(), std::optional<QString>(defaultPrinter));
    QCOMPARE(printersOf(controller), printers);
    // Loading does not emit the signal, even though it fills the list and may store a default.
    QCOMPARE(changed.count(), 0);
    // When nothing was stored, loading writes the fallback name back to the store; a stored
    // default stays as it was.
    const Json expectedStored = storedDefault.is_null() ? Json("Padrao Ledrano") : storedDefault;
    QCOMPARE(test::waitFor(Memory1::read(Keys::defaultPrinter)), expectedStored);
}

void TestConfigurationController::failedModuleGivesEmptyList()
{
    FakeReports reports;
    reports.failing << "orcamento";
    ConfigurationController controller(reports.fetcher());
    // Expected messages are announced before the call that prints them. Qt Test fails the function
    // if one does not arrive, so this also checks that the failure is logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[getReportConfigs\\]>> orcamento failed"));
    test::waitFor(controller.loadReportConfigs());
    QCOMPARE(reports.asked, (QStringList{"orcamento", "notafiscal"}));
    // The failed module contributes no reports, and the other one is still asked and listed.
    QCOMPARE(printersOf(controller), (Printers{{"DANFE", QStringLiteral("Padrao Ledrano")}}));

    // The back office's reader with no back office to ask: both modules are empty.
    ConfigurationController unwired;
    // Both modules fail here, so each logs its failure and then that it has no configurations. The
    // load itself still completes and sets the default printer.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[getReportConfigs\\]>> orcamento failed"));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^\\[getReportConfigs\\]>> notafiscal failed"));
    QTest::ignoreMessage(QtDebugMsg, "[getReportConfigs]>> orcamento not have configurations");
    QTest::ignoreMessage(QtDebugMsg, "[getReportConfigs]>> notafiscal not have configurations");
    test::waitFor(unwired.loadReportConfigs());
    QVERIFY(unwired.reportPrinters().empty());
    QCOMPARE(unwired.defaultPrinter(), std::optional<QString>("Padrao Ledrano"));
}

void TestConfigurationController::memoryPrinterNotAMapFails()
{
    // An array where a map from report code to printer is expected. Unlike a failed module, this
    // stops the load with an exception, and no printers are left half filled in.
    test::waitFor(Memory1::write(Keys::memoryPrinter, Json::array({"Caixa"})));
    FakeReports reports;
    ConfigurationController controller(reports.fetcher());
    QVERIFY_THROWS_EXCEPTION(ConfigurationSettingError,
                             test::waitFor(controller.loadReportConfigs()));
    QVERIFY(controller.reportPrinters().empty());
}

// The guiless variant creates a QCoreApplication, which is enough for the event loop and needs no
// display.
QTEST_GUILESS_MAIN(TestConfigurationController)
#include "tst_configuration_controller.moc"
