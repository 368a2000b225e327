/*
 * Checks the values a GlobalNotifier holds, which of its operations tell listeners about a change,
 * and how it reads its settings from the store. Most tests build a notifier of their own, so that
 * signal counts start at zero; the app-wide one is put back to its starting values after each
 * test. Settings travel one way here: a test writes them through Memory1, calls one of the
 * initialize functions, waits for it, and compares the result. The store therefore has to be open
 * before a test begins, and it is closed before its folder object is released.
 */
#include "app/core/state/configuration_startup_notifier.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/store/store.h"
#include "support/async_wait.h"
#include "support/scoped_app_data.h"

#include <QtTest>

#include <memory>

using namespace vorda;
using records::Json;

using Settings = QList<std::pair<Keys, Json>>;
// Lets these types be used as columns with addColumn and QFETCH. The alias is needed because the
// comma inside std::pair<Keys, Json> would otherwise split the macro's argument in two.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(std::optional<BalancaEtiquetaConfig>)

namespace {

// Builds a company with the given id and a fixed trade name, so the tests can tell companies apart
// by id.
Empresa company(qint64 id)
{
    return Empresa::fromJson(Json{{"id", id}, {"nomeFantasia", "Bar do Zé"}});
}

// The debug lines written while one of these lives.
class DebugLines {
public:
    // The list is static and keeps the lines of an earlier capture, so it is emptied first. The
    // handler found in place is remembered for the destructor. Use one capture at a time: a second
    // one would empty the list of the first.
    DebugLines() { s_lines.clear(); m_previous = qInstallMessageHandler(&DebugLines::handle); }
    // Puts the earlier handler back, so the end of the scope is also the end of the capture.
    ~DebugLines() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Qt takes a plain function pointer as message handler, which is why this function and the
    // list are static. Messages are not passed on to the previous handler: debug lines are
    // collected, and those of other levels are dropped while a capture lives.
    static void handle(QtMsgType type, const QMessageLogContext &, const QString &text)
    {
        if (type == QtDebugMsg)
            s_lines << text;
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous = nullptr;
};

const QString kNotFound = QStringLiteral("[]>> balanca etiqueta configs not found");
// Builds the complete expected line, since balancaEtiqueta compares the logged lines for equality
// and not for a matching part.
QString initialized(const char *rest)
{
    return QStringLiteral("[]>> balanca etiqueta initialized: ") + QString::fromUtf8(rest);
}

} // namespace

class TestGlobalNotifier : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test finds these slots by name: initTestCase runs once at the start, init and cleanup
    // surround each test and each data row, and a slot ending in _data fills the table for the
    // test of the same name. Renaming one of a pair without the other breaks the link.
    void initTestCase();
    void init();
    void cleanup();

    void valuesAtCreation();
    void operationsNotify_data();
    void operationsNotify();
    void defaultStartTab();
    void clearStateKeepsPreferencesAndIsSilent();
    void amountDecimalsByUnit_data();
    void amountDecimalsByUnit();
    void valueDecimalsMask_data();
    void valueDecimalsMask();
    void balancaEtiqueta_data();
    void balancaEtiqueta();
    void balancaEtiquetaGoesAbsentAgain();
    void displayPreferences_data();
    void displayPreferences();

private:
    // Kept out of the slots section, because Qt Test would otherwise run it as a test.
    void resetNotifier();
    // Owns the folder that the store works in. It is replaced for each test, so stored settings do
    // not pass from one row to the next.
    std::unique_ptr<test::ScopedAppData> m_appData;
};

// Compares the addresses returned by two calls, which shows that globalNotifier() hands out one
// object and not a copy. Cleanup relies on this: a reset done through one call has to be seen
// through the next.
void TestGlobalNotifier::initTestCase()
{
    // Everything below runs on the one app-wide notifier, as the station does.
    QCOMPARE(&globalNotifier(), &globalNotifier());
}

// The folder object comes first because its path is what the store is opened with. As this runs
// per row, a row that writes no setting really finds none.
void TestGlobalNotifier::init()
{
    m_appData = std::make_unique<test::ScopedAppData>();
    Store::initialize(m_appData->appDataPath());
}

// The notifier is reset and the stores are closed while the folder object still exists. Releasing
// it first would take the folder away from stores that are still open.
void TestGlobalNotifier::cleanup()
{
    resetNotifier();
    Store::closeAll();
    m_appData.reset();
}

// clearState leaves the preferences alone, as clearStateKeepsPreferencesAndIsSilent shows, so they
// are set back one by one. The numbers 2, 2 and 500 are those that valuesAtCreation expects of a
// new notifier, and a changed default has to be changed in both places.
void TestGlobalNotifier::resetNotifier()
{
    GlobalNotifier &g = globalNotifier();
    g.clearState();
    g.setCasasDecimaisValor(2);
    g.setCasasDecimaisQuantidade(2);
    g.setTempoEsperaPesquisaProduto(500);
    g.setHasChangesOnConfig(false);
    g.showSoldOutProducts().setValue(false);
    g.setLastHomeBody(std::nullopt);
    g.clearKeyboardKeys();
}

void TestGlobalNotifier::valuesAtCreation()
{
    // A new object instead of the shared one, so that the result shows the defaults themselves and
    // not what a reset left behind.
    GlobalNotifier fresh;
    QCOMPARE(fresh.casasDecimaisValor(), 2);
    QCOMPARE(fresh.casasDecimaisQuantidade(), 2);
    QCOMPARE(fresh.tempoEsperaPesquisaProduto(), 500);
    QCOMPARE(fresh.defaultStartTab(), 0);
    QVERIFY(!fresh.selectedCompany());
    QVERIFY(!fresh.userPermissions());
    QVERIFY(!fresh.userAccounts());
    QVERIFY(!fresh.balancaEtiquetaConfig());
    QVERIFY(!fresh.lastHomeBody());
    QVERIFY(fresh.enabledModules().isEmpty());
    QVERIFY(fresh.keyboardKeys().isEmpty());
    QVERIFY(!fresh.showSoldOutProducts().value());
    QVERIFY(!fresh.isLocalImages());
    QVERIFY(!fresh.isSyncing());
    QVERIFY(!fresh.hasChangesOnConfig());
}

// A row carries just the name of an operation, and the name selects the branch in
// operationsNotify. A new row needs a branch of its own: an unknown name calls nothing, and the
// test then fails on a count of zero.
void TestGlobalNotifier::operationsNotify_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("selectCompany") << "selectCompany";
    QTest::newRow("selectCompany absent") << "selectCompany absent";
    QTest::newRow("updateUserPermissions") << "updateUserPermissions";
    QTest::newRow("updateUserAccounts") << "updateUserAccounts";
    QTest::newRow("updateIsLocalImages") << "updateIsLocalImages";
    QTest::newRow("setHasChangesOnConfig") << "setHasChangesOnConfig";
    QTest::newRow("updateCompletedSync") << "updateCompletedSync";
}

// Each branch sets up what the new value should look like, connects a listener that tests for it,
// and calls one operation. The listener runs while the operation is still going on, so a signal
// sent before the value is stored fails the test even though the value is right afterwards.
void TestGlobalNotifier::operationsNotify()
{
    QFETCH(QString, operation);
    GlobalNotifier g;
    // Set for the sake of updateCompletedSync, which needs a running sync to end. It comes before
    // the spy, so it cannot add to the count.
    g.setIsSyncing(true);
    QSignalSpy changed(&g, &GlobalNotifier::changed);
    // Listeners run inside the operation and already see the new value.
    bool sawNewValue = false;
    // The listeners capture this by reference and call it only once the signal arrives, so it must
    // be filled before the operation. The notifier is a local too, and the connections end with
    // it.
    std::function<bool()> check;

    if (operation == "selectCompany") {
        check = [&] { return g.selectedCompany() && g.selectedCompany()->id == 7; };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.selectCompany(company(7));
    } else if (operation == "selectCompany absent") {
        g.selectCompany(company(7));
        // Choosing company 7 is merely preparation. Its signal is dropped here, so the single one
        // counted at the end belongs to the removal.
        changed.clear();
        check = [&] { return !g.selectedCompany(); };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.selectCompany(std::nullopt);
    } else if (operation == "updateUserPermissions") {
        check = [&] { return g.userPermissions() && g.userPermissions()->size() == 1; };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.updateUserPermissions({GrupoUsuarioPermissao::fromJson(Json{{"objeto", "FATVENDA"}})});
    } else if (operation == "updateUserAccounts") {
        check = [&] { return g.userAccounts() && g.userAccounts()->size() == 2; };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.updateUserAccounts({{PessoaContaCorrente::fromJson(Json::object()),
                               ContaCorrente::fromJson(Json{{"id", 1}})},
                              {PessoaContaCorrente::fromJson(Json::object()),
                               ContaCorrente::fromJson(Json{{"id", 2}})}});
    } else if (operation == "updateIsLocalImages") {
        check = [&] { return g.isLocalImages(); };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.updateIsLocalImages(true);
    } else if (operation == "setHasChangesOnConfig") {
        check = [&] { return g.hasChangesOnConfig(); };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.setHasChangesOnConfig(true);
    } else if (operation == "updateCompletedSync") {
        check = [&] { return !g.isSyncing(); };
        connect(&g, &GlobalNotifier::changed, this, [&] { sawNewValue = check(); });
        g.updateCompletedSync();
    }
    // Exactly one: an operation that stays silent fails just as one that notifies twice does.
    QCOMPARE(changed.count(), 1);
    QVERIFY(sawNewValue);
}

// Follows one value through two notifiers. Both listeners write to the same list, so the list
// shows the order of the signals and not merely that they came.
void TestGlobalNotifier::defaultStartTab()
{
    GlobalNotifier g;
    QStringList order;
    connect(&startupNotifier(), &ConfigurationStartupNotifier::changed, this,
            [&] { order << QStringLiteral("startup:%1").arg(g.defaultStartTab()); });
    connect(&g, &GlobalNotifier::changed, this, [&] { order << QStringLiteral("global"); });

    // An absent tab is ignored instead of being taken as a reset: the value stays 0 and neither
    // notifier sends a signal.
    g.updateDefaultStartTab(std::nullopt);
    QCOMPARE(g.defaultStartTab(), 0);
    QVERIFY(order.isEmpty());

    g.updateDefaultStartTab(5);
    QCOMPARE(g.defaultStartTab(), 5);
    // The startup listener reads the tab from the global notifier and already gets 5, so the value
    // is stored before the first signal goes out. The global signal follows second.
    QCOMPARE(order, (QStringList{"startup:5", "global"}));

    // The same rule with a value in place: the tab stays 5 and the list keeps its two entries.
    g.updateDefaultStartTab(std::nullopt);
    QCOMPARE(g.defaultStartTab(), 5);
    QCOMPARE(order.size(), 2);
    // The startup notifier is shared and outlives this function, while its listener captures
    // locals by reference. Without this line a later change would call into variables that are
    // gone. The other connection ends with the local notifier.
    disconnect(&startupNotifier(), nullptr, this, nullptr);
}

// Separates what belongs to a session from what belongs to the station. Company, permissions,
// accounts, scale label settings, modules and the two flags for images and syncing go; decimals,
// search delay, last body, sold-out display, keys and start tab stay.
void TestGlobalNotifier::clearStateKeepsPreferencesAndIsSilent()
{
    GlobalNotifier g;
    g.selectCompany(company(3));
    g.updateUserPermissions({GrupoUsuarioPermissao::fromJson(Json::object())});
    g.updateUserAccounts({});
    g.updateIsLocalImages(true);
    g.setIsSyncing(true);
    g.setEnabledModules({Modules::table, Modules::card});
    g.setHasChangesOnConfig(true);
    g.setCasasDecimaisValor(3);
    g.setCasasDecimaisQuantidade(4);
    g.setTempoEsperaPesquisaProduto(800);
    g.setLastHomeBody(2);
    g.showSoldOutProducts().setValue(true);
    g.setKeyboardKeys({{Keyboard::print, QStringLiteral("F4")}});
    g.updateDefaultStartTab(4);
    // Keeps the address of the list, not a copy, to compare it after the clear.
    const QList<Modules> *modules = &g.enabledModules();

    // Created after the setup, whose updates send signals of their own. A count of zero therefore
    // speaks for clearState alone.
    QSignalSpy changed(&g, &GlobalNotifier::changed);
    g.clearState();
    QCOMPARE(changed.count(), 0);
    QVERIFY(!g.selectedCompany());
    QVERIFY(!g.userPermissions());
    QVERIFY(!g.userAccounts());
    QVERIFY(!g.balancaEtiquetaConfig());
    QVERIFY(!g.isLocalImages());
    QVERIFY(!g.isSyncing());
    QVERIFY(g.enabledModules().isEmpty());
    // The same address means that the list was emptied in place, so code holding a reference to it
    // sees the empty list and not an outdated one.
    QCOMPARE(&g.enabledModules(), modules);
    // Left for the next sign-in to overwrite.
    QVERIFY(g.hasChangesOnConfig());
    QCOMPARE(g.casasDecimaisValor(), 3);
    QCOMPARE(g.casasDecimaisQuantidade(), 4);
    QCOMPARE(g.tempoEsperaPesquisaProduto(), 800);
    QCOMPARE(g.lastHomeBody(), std::optional<int>(2));
    QVERIFY(g.showSoldOutProducts().value());
    QCOMPARE(g.keyboardKeys().size(), 1);
    QCOMPARE(g.defaultStartTab(), 4);
}

// For kg in any of the tested spellings the result is the configured number but at least 3: 2
// gives 3, 0 gives 3, 4 gives 4. Capital M takes the configured number as it is. Lowercase m is a
// different unit and gets 0, as do UN and an empty unit, so the case of the letter must not be
// levelled out for all units.
void TestGlobalNotifier::amountDecimalsByUnit_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<int>("quantityDecimals");
    QTest::addColumn<int>("decimals");
    QTest::newRow("kg with 2") << "kg" << 2 << 3;
    QTest::newRow("KG with 4") << "KG" << 4 << 4;
    QTest::newRow("Kg with 0") << "Kg" << 0 << 3;
    QTest::newRow("M with 2") << "M" << 2 << 2;
    QTest::newRow("M with 5") << "M" << 5 << 5;
    QTest::newRow("m") << "m" << 2 << 0;
    QTest::newRow("UN") << "UN" << 2 << 0;
    QTest::newRow("empty") << "" << 2 << 0;
}

void TestGlobalNotifier::amountDecimalsByUnit()
{
    QFETCH(QString, unit);
    QFETCH(int, quantityDecimals);
    QFETCH(int, decimals);
    GlobalNotifier g;
    g.setCasasDecimaisQuantidade(quantityDecimals);
    QCOMPARE(g.amountDecimalsByUnit(unit), decimals);
}

// The mask is "9+," followed by one 9 for each decimal: 3 gives "9+,999". With 0 decimals the
// comma stays at the end.
void TestGlobalNotifier::valueDecimalsMask_data()
{
    QTest::addColumn<int>("valueDecimals");
    QTest::addColumn<QString>("mask");
    QTest::newRow("0") << 0 << "9+,";
    QTest::newRow("2") << 2 << "9+,99";
    QTest::newRow("3") << 3 << "9+,999";
}

void TestGlobalNotifier::valueDecimalsMask()
{
    QFETCH(int, valueDecimals);
    QFETCH(QString, mask);
    GlobalNotifier g;
    g.setCasasDecimaisValor(valueDecimals);
    QCOMPARE(g.valueDecimalsMask(), mask);
}

// Each row lists the stored settings, the expected configuration and the one debug line. Total
// length, prefix and product-code length are required; without a usable value for one of them
// there is no configuration at all. The other five fall back to a default.
void TestGlobalNotifier::balancaEtiqueta_data()
{
    QTest::addColumn<Settings>("settings");
    QTest::addColumn<std::optional<BalancaEtiquetaConfig>>("expected");
    QTest::addColumn<QString>("debugLine");
    using C = std::optional<BalancaEtiquetaConfig>;
    const QString valorLine = initialized("tamanho=13 prefixo=2 tipo=BalancaTipoCaptura.valor");
    const Settings required{{Keys::balancaEtiquetaTamanhoTotal, Json("13")},
                            {Keys::balancaEtiquetaPrefixo, Json("2")},
                            {Keys::balancaEtiquetaTamanhoCodigoProduto, Json("5")}};
    // The last five numbers are code start 2, identification start 8, identification length 4,
    // product-code length 5 and decimals 2. Only the 5 was stored here, the rest are defaults. The
    // capture type defaults to valor.
    QTest::newRow("required only, defaults")
        << required << C(BalancaEtiquetaConfig{13, 2, BalancaTipoCaptura::valor, 2, 8, 4, 5, 2})
        << valorLine;

    // Each optional setting differs from its default, so one that is not read shows up: code start
    // 3, identification start 9, identification length 5, decimals 3. Text and numbers are mixed
    // because both forms have to be accepted.
    Settings all = required;
    all << std::pair{Keys::balancaEtiquetaTipoCaptura, Json("PESO")}
        << std::pair{Keys::balancaEtiquetaInicioCodigo, Json(3)}
        << std::pair{Keys::balancaEtiquetaInicioIdentificacao, Json("9")}
        << std::pair{Keys::balancaEtiquetaTamanhoIdentificacao, Json(5)}
        << std::pair{Keys::balancaEtiquetaCasasDecimais, Json("3")};
    QTest::newRow("everything stored, PESO")
        << all << C(BalancaEtiquetaConfig{13, 2, BalancaTipoCaptura::peso, 3, 9, 5, 5, 3})
        << initialized("tamanho=13 prefixo=2 tipo=BalancaTipoCaptura.peso");

    // The text "02" reads as 2. The three optional values cannot be used: "Peso " is not
    // recognised as peso and gives valor, "abc" gives the default start 2, and 2.5 is no whole
    // number and gives the default 2.
    Settings numbers{{Keys::balancaEtiquetaTamanhoTotal, Json(13)},
                     {Keys::balancaEtiquetaPrefixo, Json("02")},
                     {Keys::balancaEtiquetaTamanhoCodigoProduto, Json(5)},
                     {Keys::balancaEtiquetaTipoCaptura, Json("Peso ")},
                     {Keys::balancaEtiquetaInicioCodigo, Json("abc")},
                     {Keys::balancaEtiquetaCasasDecimais, Json(2.5)}};
    QTest::newRow("numbers, leading zero, trailing blank, bad optionals")
        << numbers << C(BalancaEtiquetaConfig{13, 2, BalancaTipoCaptura::valor, 2, 8, 4, 5, 2})
        << valorLine;

    // From here on each row is a copy of the full list with one required setting spoiled. The
    // positions come from the order in required: 0 is the total length, 1 the prefix, 2 the
    // product-code length. Reordering that list would spoil the wrong setting.
    Settings noPrefix = all;
    noPrefix.removeAt(1);
    QTest::newRow("prefix absent") << noPrefix << C() << kNotFound;
    Settings blankPrefix = all;
    blankPrefix[1].second = Json("");
    QTest::newRow("prefix blank text") << blankPrefix << C() << kNotFound;
    Settings noTotal = all;
    noTotal.removeAt(0);
    QTest::newRow("total absent") << noTotal << C() << kNotFound;
    Settings noLength = all;
    noLength.removeAt(2);
    QTest::newRow("product-code length absent") << noLength << C() << kNotFound;
    Settings badTotal = all;
    badTotal[0].second = Json("treze");
    QTest::newRow("total not a number") << badTotal << C() << kNotFound;
    Settings decimalLength = all;
    // A text with a decimal point is refused even though its value is whole. As this setting is
    // required, the whole configuration is absent instead of falling back to a default.
    decimalLength[2].second = Json("5.0");
    QTest::newRow("product-code length decimal text") << decimalLength << C() << kNotFound;
    QTest::newRow("nothing stored") << Settings() << C() << kNotFound;
}

// Writes the row's settings first, then reads them with a new notifier. Besides the result it
// checks that loading is silent towards listeners and logs one line, whether a configuration was
// found or not.
void TestGlobalNotifier::balancaEtiqueta()
{
    QFETCH(Settings, settings);
    QFETCH(std::optional<BalancaEtiquetaConfig>, expected);
    QFETCH(QString, debugLine);
    for (const auto &[key, value] : settings)
        test::waitFor(Memory1::write(key, value));
    GlobalNotifier g;
    QSignalSpy changed(&g, &GlobalNotifier::changed);
    QStringList lines;
    {
        // The inner block limits the capture to the loading itself. Another debug line logged
        // during the wait would also be collected and break the comparison.
        DebugLines capture;
        test::waitFor(g.initializeBalancaEtiqueta());
        lines = capture.lines();
    }
    QCOMPARE(g.balancaEtiquetaConfig(), expected);
    QCOMPARE(lines, QStringList{debugLine});
    QCOMPARE(changed.count(), 0);
}

// Loads twice with the same notifier, since a single load cannot show whether an old configuration
// is dropped. After the prefix has been removed, the second run must replace the earlier result
// with none instead of leaving it in place.
void TestGlobalNotifier::balancaEtiquetaGoesAbsentAgain()
{
    test::waitFor(Memory1::write(Keys::balancaEtiquetaTamanhoTotal, Json(13)));
    test::waitFor(Memory1::write(Keys::balancaEtiquetaPrefixo, Json(2)));
    test::waitFor(Memory1::write(Keys::balancaEtiquetaTamanhoCodigoProduto, Json(5)));
    GlobalNotifier g;
    test::waitFor(g.initializeBalancaEtiqueta());
    QVERIFY(g.balancaEtiquetaConfig());
    test::waitFor(Memory1::remove(Keys::balancaEtiquetaPrefixo));
    test::waitFor(g.initializeBalancaEtiqueta());
    QVERIFY(!g.balancaEtiquetaConfig());
}

// Only a stored JSON true switches the display on; the text "true" and the number 1 do not. The
// last column counts the signals of the value: a stored false equals the starting value, so
// nothing changes and none is sent.
void TestGlobalNotifier::displayPreferences_data()
{
    QTest::addColumn<Json>("stored");
    QTest::addColumn<bool>("show");
    QTest::addColumn<int>("notifications");
    QTest::newRow("true") << Json(true) << true << 1;
    QTest::newRow("false") << Json(false) << false << 0;
    QTest::newRow("absent") << Json() << false << 0;
    QTest::newRow("text true") << Json("true") << false << 0;
    QTest::newRow("one") << Json(1) << false << 0;
}

void TestGlobalNotifier::displayPreferences()
{
    QFETCH(Json, stored);
    QFETCH(bool, show);
    QFETCH(int, notifications);
    // A null in the table stands for a setting that is absent, so nothing is written for it.
    if (!stored.is_null())
        test::waitFor(Memory1::write(Keys::exibirProdutosEsgotados, stored));
    GlobalNotifier g;
    QSignalSpy valueChanged(&g.showSoldOutProducts(), &ValueNotifierBase::changed);
    QSignalSpy changed(&g, &GlobalNotifier::changed);
    test::waitFor(g.initializeDisplayPreferences());
    QCOMPARE(g.showSoldOutProducts().value(), show);
    QCOMPARE(valueChanged.count(), notifications);
    // The preference has a notifier of its own, so even the row that changes it must leave the
    // general signal quiet.
    QCOMPARE(changed.count(), 0);
}

// Creates a QCoreApplication without any GUI part, which is enough here: the waits need an event
// loop, but no window is shown.
QTEST_GUILESS_MAIN(TestGlobalNotifier)
#include "tst_global_notifier.moc"
