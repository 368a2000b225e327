// The tile of a table, card or counter sale: what it shows for each state, its menu, and
// its lock requesting the closing over HTTP or running the reopening flow.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/core/streams/update_stream.h"
#include "app/core/utils/launch_task.h"
#include "app/modules/tables/components/table_card_widget.h"
#include "design/atoms/badges.h"
#include "design/molecules/themed_text.h"
#include "design/theme/app_palette.h"
#include "design/theme/tavro_theme_context.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/real_look.h"
#include "support/scoped_seam.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace vorda;
using namespace std::chrono_literals;
using fakes::FakeReply;
using fakes::FakeScript;
using fakes::Json;

// Needed for a type to serve as a QTest data column: shows_data and menuEntries_data carry whole
// models, and lock_data carries an optional lock state whose absence is a case of its own.
Q_DECLARE_METATYPE(TableModel)
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// The defaults describe a sale still open for orders: bloqueio 1 makes the lock ask for the
// closing. The rows below pair bloqueio 2 with a place that is closing, and bloqueio 0 plus
// situacao 2 with one that is billed.
Orcamento sale(qint64 id, std::optional<qint64> bloqueio = 1, int situacao = 1, int tipo = 5)
{
    Orcamento s;
    s.id = id;
    s.situacao = situacao;
    s.situacaoBloqueio = bloqueio;
    s.tipoPedido = tipo;
    // menuSubtitle expects this amount as "R$ 42,50", with a no-break space after the sign, so a
    // change here breaks that test.
    s.valorLiquido = 42.5;
    s.empresaId = 1;
    return s;
}

// Status and sale are set independently and nothing here checks that they agree, which is how the
// "busy without sale" row gets its model. The type is the place's own: the counter rows pass 2
// here while their sale keeps type 5.
TableModel place(int number, TableStatus status, std::optional<Orcamento> invoice = std::nullopt, int type = 5)
{
    return TableModel(std::move(invoice), status, number, type);
}

// Returns a marker when no such child exists, so a label that was left out can be told from one
// that is there but empty. The marker must stay equal to the one from none().
QString textOf(const QWidget *root, const char *name)
{
    auto *text = root->findChild<ThemedText *>(QString::fromLatin1(name));
    return text ? text->text() : QStringLiteral("<none>");
}

// Flattens a menu into strings, so that one list comparison covers labels, descriptions,
// separators and their order.
QStringList labelsOf(const std::vector<AppContextMenuEntry<TableCardAction>> &entries)
{
    QStringList out;
    for (const auto &entry : entries) {
        // get_if gives null for any alternative other than an item, so whatever is not an item is
        // written as a separator.
        if (const auto *item = std::get_if<AppContextMenuItem<TableCardAction>>(&entry))
            out << item->label + QStringLiteral(" / ") + item->description;
        else
            out << QStringLiteral("--");
    }
    return out;
}

// One recorded call of the sale opener. An empty action stands for a plain tap, a set one for a
// menu choice. The comparison operator is what lets QCOMPARE work on whole lists of calls.
struct Opened
{
    int number;
    std::optional<TableCardAction> action;
    bool operator==(const Opened &) const = default;
};

} // namespace

// Each test runs against a fresh signed-in station and with two hooks of the tile replaced, so
// opening a sale or reopening a place just adds to the lists below. The window is opened by the
// first call of show, so tests that build a tile without it need none.
class TestTableCardWidget : public QObject
{
    Q_OBJECT
    std::optional<test::ScopedSeam<TableCardWidget::SaleOpener>> m_openerSeam;
    // Held as optionals so that init can install the replacements and cleanup can remove them
    // around each test. Destroying a ScopedSeam puts the earlier hook back.
    std::optional<test::ScopedSeam<TableCardWidget::Reopener>> m_reopenerSeam;

    // Rebuilt for each test, so requests and office state left by one do not reach the next.
    std::unique_ptr<test::SignInStation> m_station;
    // Empty until show fills it; the null window inside is what tells show to open one.
    test::NavigatorWindow m_window;
    // Set by the page builder in show. The page goes away with the window, and the QPointer then
    // turns null instead of dangling.
    QPointer<QWidget> m_host;
    QList<Opened> m_opened;
    QList<int> m_reopened;
    // Read when the reopener runs, not when it is installed, so a test may set it after init.
    bool m_reopenFails = false;

    // Adds a tile to the host page, opening the window on the first call; later calls in the same
    // test put their tiles in the same window. Returns null when the window does not become
    // active, which callers check with QVERIFY.
    TableCardWidget *show(TableModel table, TableCardWidget::Options options = {})
    {
        if (!m_window.window) {
            RouteTable pages;
            // Runs when the navigator builds the page. The tile is added through m_host right
            // after the push below, so the page has to be built by the time push returns.
            pages.insert(QStringLiteral("/host/"), [this] {
                auto *host = new QWidget;
                new QVBoxLayout(host);
                m_host = host;
                return host;
            });
            m_window = test::openNavigatorWindow(std::move(pages), QSize(900, 600));
            QApplication::setActiveWindow(m_window.window.get());
            if (!QTest::qWaitForWindowActive(m_window.window.get()))
                return nullptr;
            [[maybe_unused]] auto pushed = m_window.navigator->push(m_window.navigator->namedRoute(QStringLiteral("/host/")));
        }
        auto *tile = new TableCardWidget(std::move(table), std::move(options));
        // The fixed size keeps the clicks at (60, 120) inside the tile, whatever the layout does.
        tile->setFixedSize(240, 170);
        // The layout gives the tile the host as parent, so the window owns it and the returned
        // pointer is valid only until m_window is cleared.
        m_host->layout()->addWidget(tile);
        return tile;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::installRealLook()); }

    void init()
    {
        m_station = std::make_unique<test::SignInStation>();
        m_station->signIn(QStringLiteral("1234"), 1);
        m_opened.clear();
        m_reopened.clear();
        m_reopenFails = false;
        // Records the call in place of opening a screen. The widget argument is ignored, which is
        // why a test may pass null for it.
        m_openerSeam.emplace(&TableCardWidget::setSaleOpener, [this](QWidget *, const TableModel &table, std::optional<TableCardAction> action) {
            m_opened << Opened{table.number(), action};
        });
        // The number is recorded before the possible throw, so a reopening that fails still counts
        // as attempted in m_reopened.
        m_reopenerSeam.emplace(&TableCardWidget::setReopener, [this](TableModel table) -> QCoro::Task<void> {
            m_reopened << table.number();
            if (m_reopenFails)
                throw std::runtime_error("reopening failed");
            // This keyword makes the lambda a coroutine. Without it the exception would leave the
            // call itself instead of being delivered through the awaited task.
            co_return;
        });
    }

    // A test that replaces the opener for a while gets the one before it back, not an
    // empty one nor its own: nothing it installs outlives it.
    void aReplacedOpenerIsPutBack()
    {
        int replacedCalls = 0;
        {
            // Lives only to the end of the inner block. The call for place 3 reaches this opener;
            // the one for place 4 comes after its destruction and must reach the opener from init,
            // leaving one replaced call and a single record, number 4.
            test::ScopedSeam<TableCardWidget::SaleOpener> replaced(
                &TableCardWidget::setSaleOpener,
                [&replacedCalls](QWidget *, const TableModel &, std::optional<TableCardAction>) { ++replacedCalls; });
            TableCardWidget::openSaleScreen(nullptr, TableModel(std::nullopt, TableStatus::open, 3));
        }
        TableCardWidget::openSaleScreen(nullptr, TableModel(std::nullopt, TableStatus::open, 4));
        QCOMPARE(replacedCalls, 1);
        QCOMPARE(m_opened, (QList<Opened>{{4, std::nullopt}}));
    }

    void cleanup()
    {
        // The window goes first, so the tiles are destroyed while the hooks and the station they
        // may use still exist. The light look comes last because a failing QVERIFY returns at once
        // and would skip any reset after it.
        m_window = {};
        m_openerSeam.reset();
        m_reopenerSeam.reset();
        m_station.reset();
        QVERIFY(test::installRealLook(false));
    }

    // What a tile shows for each kind of place, in the light theme.
    void shows_data()
    {
        // The text columns from "lock" on hold the none marker where the tile must not create that
        // child at all. "select" decides whether the tile gets an onSelect callback.
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<bool>("select");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("tinted");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("available");
        QTest::addColumn<QString>("hint");

        const QString none = QStringLiteral("<none>");
        const QString mesa = QStringLiteral("Mesa");
        // Numbers are padded to three digits, so 7 reads "007", while 1234 in the last row stays
        // as it is.
        QTest::newRow("free 7") << place(7, TableStatus::open) << mesa << false << "007" << "Livre" << false << none
                                << none << "Disponível" << "Toque para abrir";
        QTest::newRow("free 7 picked") << place(7, TableStatus::open) << mesa << true << "007" << "Livre" << false
                                       << none << none << "Disponível" << "Toque para selecionar";
        // The customer's last word is cut to its initial on the tile, while the words before it
        // stay whole.
        Orcamento named = sale(11);
        named.clienteNome = QStringLiteral("Rediz oz Ivivo Zivovu");
        QTest::newRow("busy, closing may be asked") << place(7, TableStatus::busy, named) << mesa << false << "007"
                                                    << "Ocupada" << true << "Solicitar fechamento"
                                                    << "Rediz oz Ivivo Z." << none << none;
        // The generic customer counts as no name, even in lower case and with blanks around it, so
        // no customer label is expected.
        Orcamento finalConsumer = sale(12, 2);
        finalConsumer.clienteNome = QStringLiteral(" consumidor final ");
        QTest::newRow("closing requested") << place(8, TableStatus::closing, finalConsumer) << mesa << false << "008"
                                           << "Fechamento" << true << "Reabrir" << none << none << none;
        // A tile that picks has no lock, though the sale is open for orders and shows() asks for
        // the lock in each row.
        QTest::newRow("busy, picked: no lock") << place(9, TableStatus::busy, sale(13)) << mesa << true << "009"
                                               << "Ocupada" << true << none << none << none << none;
        // A counter sale is identified by its sale id, not by a place number: place 0 with sale
        // 345 shows "345". The status word also changes, to "Ocupado".
        QTest::newRow("counter busy") << place(0, TableStatus::busy, sale(345), 2) << QStringLiteral("Balcão") << false
                                      << "345" << "Ocupado" << true << "Solicitar fechamento" << none << none << none;
        QTest::newRow("counter billed") << place(0, TableStatus::closed, sale(346, 0, 2), 2) << QStringLiteral("Balcão")
                                        << false << "346" << "Faturado" << true << "Solicitar fechamento" << none << none << none;
        QTest::newRow("counter closing") << place(0, TableStatus::closing, sale(347, 2), 2) << QStringLiteral("Balcão")
                                         << false << "347" << "Fechamento" << true << "Reabrir" << none << none << none;
        // With no sale to take an id from, the counter shows a bare "0", not "000".
        QTest::newRow("counter without sale") << place(0, TableStatus::open, std::nullopt, 2) << QStringLiteral("Balcão")
                                              << false << "0" << "Livre" << false << none << none << "Disponível"
                                              << "Toque para abrir";
        QTest::newRow("card 1234") << place(1234, TableStatus::busy, sale(14), 4) << QStringLiteral("Comanda") << false
                                   << "1234" << "Ocupada" << true << "Solicitar fechamento" << none << none << none;
    }
    void shows()
    {
        QFETCH(TableModel, table);
        QFETCH(QString, noun);
        QFETCH(bool, select);
        QFETCH(QString, number);
        QFETCH(QString, status);
        QFETCH(bool, tinted);
        QFETCH(QString, lock);
        QFETCH(QString, customer);
        QFETCH(QString, available);
        QFETCH(QString, hint);
        TableCardWidget::Options options;
        options.label = noun;
        // Set for all rows, so a missing lock is the tile's own decision and not the result of an
        // option left off.
        options.showLock = true;
        // An empty callback is enough: its mere presence turns the tile into a picker and changes
        // the hint to "Toque para selecionar".
        if (select)
            options.onSelect = [](const TableModel &) {};
        TableCardWidget *tile = show(table, options);
        QVERIFY(tile);
        QTRY_VERIFY(tile->isVisible());
        QCOMPARE(textOf(tile, "tableNumber"), number);
        QCOMPARE(textOf(tile, "tableNoun"), noun.toUpper());
        QCOMPARE(tile->statusLabel(), status);
        QCOMPARE(tile->isTinted(), tinted);
        // Both sides are booleans: the badge must have the tone as its background exactly when the
        // tile is tinted.
        QCOMPARE(tile->statusBadge()->background() == tile->tone(), tinted);
        const QColor tone = tile->tone();
        if (tinted) {
            // The light tint is expected to come out the same without a surface colour, hence the
            // invalid QColor. darkTint passes the theme's real surface.
            QCOMPARE(tile->background(), TableCardWidget::tintedBackground(tone, false, QColor()));
            QCOMPARE(tile->border().second, TableCardWidget::tintedBorder(tone, false));
        } else {
            QCOMPARE(tile->background(), tile->theme().components().card.color);
        }
        // A missing button becomes the none marker, so one column checks both whether the lock
        // exists and which action it offers.
        QCOMPARE(tile->lockButton() ? tile->lockButton()->toolTip() : none(), lock);
        QCOMPARE(textOf(tile, "tableCustomer"), customer);
        QCOMPARE(textOf(tile, "tableAvailable"), available);
        QCOMPARE(textOf(tile, "tableHint"), hint);
        // The total needs no column: it must be missing exactly when the place is open, and
        // present for busy, closing and closed ones.
        QCOMPARE(textOf(tile, "tableTotal") == QStringLiteral("<none>"), table.status() == TableStatus::open);
    }

    void tones()
    {
        // The tone follows from the model alone, so these tiles are built as temporaries and never
        // shown.
        QCOMPARE(TableCardWidget(place(1, TableStatus::open), {}).tone(), AppPalette::success());
        QCOMPARE(TableCardWidget(place(1, TableStatus::busy, sale(1)), {}).tone(), AppPalette::danger());
        QCOMPARE(TableCardWidget(place(1, TableStatus::closing, sale(1, 2)), {}).tone(), AppPalette::violet());
        QCOMPARE(TableCardWidget(place(1, TableStatus::closed, sale(1, 0, 2)), {}).tone(), AppPalette::info());
    }

    // In the dark theme every tile is tinted, over the theme's surface.
    void darkTint()
    {
        // Shown before the switch to dark, because opening the window applies the stored theme and
        // would undo a dark look installed earlier.
        TableCardWidget *tile = show(place(7, TableStatus::open));
        QVERIFY(tile);
        QVERIFY(test::installRealLook(true));
        QTRY_VERIFY(tile->isVisible());
        // Paints at once instead of waiting for the event loop, so the colours are read after a
        // paint in the dark theme.
        tile->repaint();
        // The same free place is not tinted in the light theme, as the "free 7" row of shows_data
        // expects.
        QVERIFY(tile->isTinted());
        const QColor surface = tile->theme().colors().surface;
        QCOMPARE(tile->background(), TableCardWidget::tintedBackground(AppPalette::success(), true, surface));
        QCOMPARE(tile->border().second, TableCardWidget::tintedBorder(AppPalette::success(), true));
        // The margin is a little wider than one 8-bit alpha step, 1/255 or about 0.0039, so
        // rounding of the stored alpha cannot fail the check.
        QVERIFY(qAbs(TableCardWidget::tintedBorder(AppPalette::success(), true).alphaF() - 0.4) < 0.005);
        QVERIFY(qAbs(TableCardWidget::tintedBorder(AppPalette::success(), false).alphaF() - 0.35) < 0.005);
    }

    void parseEmission_data()
    {
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QDateTime>("start");
        // The start expected from each readable pair. An invalid QDateTime in this column means
        // that no start may be returned.
        const QDateTime at1405(QDate(2024, 5, 1), QTime(14, 5), Qt::LocalTime);
        QTest::newRow("date-time and HH:MM") << "2024-05-01T00:00:00" << "14:05" << at1405;
        // Seconds are dropped: 14:05:33 gives 14:05:00. The midnight inside the date text is
        // ignored as well.
        QTest::newRow("date with a blank") << "2024-05-01 00:00:00" << "14:05:33" << at1405;
        QTest::newRow("plain date") << "2024-05-01" << "14:05" << at1405;
        QTest::newRow("time without colon") << "2024-05-01T00:00:00" << "1405" << QDateTime();
        // A null QString stands for a field the sale does not have; parseEmission() turns it into
        // an empty optional.
        QTest::newRow("no time") << "2024-05-01T00:00:00" << QString() << QDateTime();
        QTest::newRow("no date") << QString() << "14:05" << QDateTime();
        QTest::newRow("broken date") << "2024-13-45" << "14:05" << QDateTime();
        QTest::newRow("broken time") << "2024-05-01" << "xx:05" << QDateTime();
    }
    void parseEmission()
    {
        QFETCH(QString, date);
        QFETCH(QString, time);
        QFETCH(QDateTime, start);
        const auto given = [](const QString &text) {
            return text.isNull() ? std::nullopt : std::optional<QString>(text);
        };
        const std::optional<QDateTime> parsed = TableCardWidget::parseEmission(given(date), given(time));
        // No result becomes an invalid QDateTime, which equals the invalid one in the failing
        // rows, so one comparison serves both outcomes.
        QCOMPARE(parsed.value_or(QDateTime()), start);
    }

    // The chip shows on a busy tile with a readable start and not otherwise.
    void serviceTimeChip()
    {
        Orcamento timed = sale(1);
        timed.dataEmissao = QStringLiteral("2024-05-01T00:00:00");
        timed.horaEmissao = QStringLiteral("14:05");
        TableCardWidget *tile = show(place(3, TableStatus::busy, timed));
        QVERIFY(tile && tile->serviceTimeChip());
        // Fixing the clock makes the text independent of when the test runs: from 14:05 to 16:10
        // is 2 hours and 5 minutes.
        tile->serviceTimeChip()->setNow(QDateTime(QDate(2024, 5, 1), QTime(16, 10), Qt::LocalTime));
        QCOMPARE(tile->serviceTimeChip()->text(), QStringLiteral("2h 05m"));
        timed.horaEmissao = QStringLiteral("1405");
        // Without its colon the time cannot be read, so this busy tile gets no chip rather than
        // one with a wrong duration.
        QVERIFY(!show(place(4, TableStatus::busy, timed))->serviceTimeChip());
    }

    void elapsed_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        // A start later than now, as when two clocks disagree, reads as zero and not as a negative
        // time.
        QTest::newRow("future") << -300 << "0m";
        // 3599 seconds, one short of an hour: minutes are rounded down, so this stays "59m". From
        // 3600 on the hours appear and the minutes take two digits.
        QTest::newRow("59 minutes") << 59 * 60 + 59 << "59m";
        QTest::newRow("one hour") << 3600 << "1h 00m";
        QTest::newRow("2h 5m") << 2 * 3600 + 5 * 60 << "2h 05m";
    }
    void elapsed()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        const QDateTime start(QDate(2024, 5, 1), QTime(14, 5), Qt::LocalTime);
        QCOMPARE(TableCardWidget::elapsedText(start, start.addSecs(seconds)), text);
    }

    void menuEntries_data()
    {
        QTest::addColumn<TableModel>("table");
        QTest::addColumn<QString>("noun");
        QTest::addColumn<QStringList>("entries");
        const QString consumo = QStringLiteral("Ver consumo / Itens, cliente e observações");
        const QString print = QStringLiteral("Impressão / Conferência e relatórios da venda");
        QTest::newRow("free table") << place(7, TableStatus::open) << "Mesa"
                                    << QStringList{"Abrir Mesa / Lançar o primeiro pedido"};
        // Moving items is offered for a table but not for the card in the next row, whose sale is
        // otherwise in the same state.
        QTest::newRow("busy table") << place(7, TableStatus::busy, sale(1)) << "Mesa"
                                    << QStringList{consumo, "--", "Fechar e receber / Conferir o consumo e receber",
                                                   "Transferir itens / Mover itens para outra mesa", print};
        QTest::newRow("busy card") << place(7, TableStatus::busy, sale(1, 1, 1, 4), 4) << "Comanda"
                                   << QStringList{consumo, "--", "Fechar e receber / Conferir o consumo e receber", print};
        // Without a sale there is nothing to receive, transfer or print, so just the first entry
        // remains and no separator follows it.
        QTest::newRow("busy without sale") << place(7, TableStatus::busy) << "Mesa" << QStringList{consumo};
        // Once the closing was requested, receiving changes its wording and a reopening entry
        // appears, which carries the noun of the place.
        QTest::newRow("closing card") << place(7, TableStatus::closing, sale(1, 2, 1, 4), 4) << "Comanda"
                                      << QStringList{consumo, "--", "Receber pagamento / A conta já foi solicitada",
                                                     "Reabrir Comanda / Cancela o pedido de fechamento", print};
        QTest::newRow("billed table") << place(7, TableStatus::closed, sale(1, 0, 2)) << "Mesa"
                                      << QStringList{consumo, "--", "Ver pagamentos / Venda já faturada",
                                                     "Reabrir Mesa / Volta a receber pedidos", print};
    }
    void menuEntries()
    {
        QFETCH(TableModel, table);
        QFETCH(QString, noun);
        QFETCH(QStringList, entries);
        TableCardWidget::Options options;
        options.label = noun;
        // The entries are computed from the model and the options, so the tile needs neither a
        // window nor an open menu.
        QCOMPARE(labelsOf(TableCardWidget(table, options).menuEntries()), entries);
    }

    void menuSubtitle()
    {
        Orcamento named = sale(1);
        named.clienteNome = QStringLiteral("Ana Maria Souza Lima");
        named.dataEmissao = QStringLiteral("2024-05-01T00:00:00");
        named.horaEmissao = QStringLiteral("14:05");
        const TableCardWidget busy(place(7, TableStatus::busy, named), {});
        // 45 minutes after the 14:05 start, which gives the first part of the subtitle.
        const QDateTime now(QDate(2024, 5, 1), QTime(14, 50), Qt::LocalTime);
        QCOMPARE(busy.menuSubtitle(now), QStringLiteral("45m  ·  R$\u00A042,50  ·  Ana Maria Souza L."));
        // The options were left empty, so the noun Mesa here is their default.
        QCOMPARE(busy.menuLabel(), QStringLiteral("Opções de Mesa 007"));
        // With no start time and the generic customer, both parts drop out together with their
        // separators, leaving the amount alone.
        named.horaEmissao = std::nullopt;
        named.clienteNome = QStringLiteral("consumidor final");
        QCOMPARE(TableCardWidget(place(7, TableStatus::busy, named), {}).menuSubtitle(now), QStringLiteral("R$\u00A042,50"));
        QCOMPARE(TableCardWidget(place(7, TableStatus::open), {}).menuSubtitle(now), QStringLiteral("Disponível"));
    }

    // A card whose number is missing reads as card 0: its tile has no lock, and asking
    // it to close sends nothing (no "/mobile/0/solicitarFechamento").
    void aPlaceNumberedZeroHasNoLock()
    {
        // Forgets what signing in sent, so the loop below looks just at requests made from here
        // on.
        m_station->office->clearRequests();
        TableCardWidget *tile = show(place(0, TableStatus::busy, sale(1), 4), {.label = QStringLiteral("Comanda"), .showLock = true});
        QTRY_VERIFY(tile->isVisible());
        QVERIFY(!tile->lockButton());
        // Calls the action directly, since there is no button to press: the guard against number 0
        // has to be in toggleClose as well as in the tile's layout.
        test::waitFor(tile->toggleClose());
        for (const auto &request : m_station->office->requests())
            QVERIFY2(!request.path.contains(QLatin1String("solicitarFechamento")), qPrintable(request.path));
    }

    // A tap opens the sale screen with no action; a menu choice with its action; a tile
    // that picks hands its model over and has no menu.
    void tapAndMenuOpenTheSaleScreen()
    {
        TableCardWidget *tile = show(place(7, TableStatus::busy, sale(1)), {.label = QStringLiteral("Mesa"), .showLock = true});
        QTRY_VERIFY(tile->isVisible());
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(60, 120));
        QTRY_COMPARE(m_opened, (QList<Opened>{{7, std::nullopt}}));

        QTest::mouseClick(tile, Qt::RightButton, {}, QPoint(60, 120));
        context_menu::MenuPanel *panel = nullptr;
        // The panel appears some time after the click, so the lookup is repeated until it finds
        // one; the assignment keeps it for the steps below.
        QTRY_VERIFY((panel = m_window.navigator->findChild<context_menu::MenuPanel *>()));
        QCOMPARE(panel->accessibleName(), QStringLiteral("Opções de Mesa 007"));
        // The busy table has five entries, but the separator is not a row. That leaves four, with
        // index 1 being the entry after the separator.
        QTRY_COMPARE(panel->rows().size(), 4);
        // Gives the panel time to settle, so that the click lands on the row.
        QTest::qWait(250);
        // Fechar e receber
        QTest::mouseClick(panel->rows().at(1), Qt::LeftButton);
        QTRY_COMPARE(m_opened.size(), 2);
        QCOMPARE(m_opened.last(), (Opened{7, TableCardAction::finish}));

        QList<int> picked;
        TableCardWidget *picker =
            show(place(8, TableStatus::busy, sale(2)),
                 {.label = QStringLiteral("Mesa"), .showLock = true, .onSelect = [&picked](const TableModel &t) { picked << t.number(); }});
        QTRY_VERIFY(picker->isVisible());
        QVERIFY(!picker->lockButton());
        // The right click comes first: had it opened a menu, the final check would find its panel.
        QTest::mouseClick(picker, Qt::RightButton, {}, QPoint(60, 120));
        QTest::mouseClick(picker, Qt::LeftButton, {}, QPoint(60, 120));
        QTRY_COMPARE(picked, QList<int>{8});
        // Still the two calls of the first tile: the pick went to onSelect and not to the sale
        // opener.
        QCOMPARE(m_opened.size(), 2);
        // Searches the whole navigator, so it also requires that the first tile's menu closed
        // after its choice.
        QVERIFY(!m_window.navigator->findChild<context_menu::MenuPanel *>());
    }

    // The lock: with the sale open for orders it requests the closing and ticks; otherwise
    // it runs the reopening flow, which ticks even when it failed. A failed closing request
    // does not tick.
    void lock_data()
    {
        // "writes" lists the requests other than GET, "reopened" the places given to the reopening
        // hook. Each row expects one of the two to be empty, since the lock takes a single path.
        QTest::addColumn<std::optional<qint64>>("bloqueio");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("reopenFails");
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QList<int>>("reopened");
        QTest::addColumn<int>("ticks");
        // The path uses the plain number 7, not the padded "007" seen on the tile.
        const QStringList closing{QStringLiteral("POST /mobile/7/solicitarFechamento")};
        QTest::newRow("1: closing requested") << std::optional<qint64>(1) << 200 << false << closing << QList<int>{} << 1;
        // The request is still sent when the office refuses it; what must be missing is the tick.
        QTest::newRow("1: closing refused") << std::optional<qint64>(1) << 400 << false << closing << QList<int>{} << 0;
        QTest::newRow("2: reopening") << std::optional<qint64>(2) << 200 << false << QStringList{} << QList<int>{7} << 1;
        // A sale without a lock state takes the reopening path, just like state 2.
        QTest::newRow("absent: reopening") << std::optional<qint64>() << 200 << false << QStringList{} << QList<int>{7}
                                           << 1;
        QTest::newRow("reopening failed") << std::optional<qint64>(2) << 200 << true << QStringList{} << QList<int>{7} << 1;
    }
    void lock()
    {
        QFETCH(std::optional<qint64>, bloqueio);
        QFETCH(int, status);
        QFETCH(bool, reopenFails);
        QFETCH(QStringList, writes);
        QFETCH(QList<int>, reopened);
        QFETCH(int, ticks);
        m_reopenFails = reopenFails;
        // Puts an open sale on table 7 in the fake office. The reopening rows do not depend on it,
        // because their hook is replaced in init.
        m_station->office->state()["vendas"] = Json::array({Json{{"id", 1}, {"empresaId", 1}, {"tipoPedido", 5},
                                                                 {"numeroMesa", "007"}, {"situacao", 1},
                                                                 {"situacaoBloqueio", 1}}});
        // Scripted just for the refused row; in the others the fake office answers by its own
        // rules.
        if (status != 200)
            m_station->office->script("POST", QStringLiteral("/mobile/7/solicitarFechamento"),
                                      FakeScript{.reply = FakeReply::json(status, Json{{"message", "Mesa inexistente"}})});
        TableCardWidget *tile = show(place(7, TableStatus::busy, sale(1, bloqueio)), {.label = QStringLiteral("Mesa"), .showLock = true});
        QTRY_VERIFY(tile->lockButton() && tile->lockButton()->isVisible());
        // Created after the tile is visible, so ticks from signing in or from opening the window
        // are not counted.
        QSignalSpy tick(&updateStream(), &UpdateStream::tick);
        bool finished = false;
        // The tile and the flag are parameters and not captures: a coroutine keeps its parameters
        // in its own frame, while captures belong to the lambda object.
        auto run = [](QPointer<TableCardWidget> t, bool *done) -> QCoro::Task<void> {
            co_await t->toggleClose();
            *done = true;
        };
        // Started without waiting, because after a failure the dialog has to be closed by the
        // click below before the flow can end.
        launchTask(run(tile, &finished), QStringLiteral("test"));
        if (status != 200 || reopenFails) {
            // The failure is shown until the operator closes it.
            QWidget *close = nullptr;
            QTRY_VERIFY((close = m_window.navigator->findChild<QWidget *>(QStringLiteral("errorDialogClose"))));
            QTest::mouseClick(close, Qt::LeftButton);
        }
        QTRY_VERIFY(finished);
        QStringList sent;
        // Reads are skipped: how often a screen loads data is not what this test is about.
        for (const auto &request : m_station->office->requests())
            if (request.method != "GET")
                sent << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        QCOMPARE(sent, writes);
        QCOMPARE(m_reopened, reopened);
        // Leaves room for a tick that arrives just after the flow ends, and for an unwanted one in
        // the row that expects none.
        QTest::qWait(20);
        QCOMPARE(tick.size(), ticks);
    }

    // Pictures of a tile of each state and of a tile's menu, in both themes.
    void pictures()
    {
        for (const bool dark : {false, true}) {
            QVERIFY(test::installRealLook(dark));
            Orcamento named = sale(21);
            named.clienteNome = QStringLiteral("Rediz oz Ivivo Zivovu");
            named.dataEmissao = QDate::currentDate().toString(Qt::ISODate);
            named.horaEmissao = QTime::currentTime().addSecs(-3900).toString(QStringLiteral("HH:mm"));
            auto *row = new QWidget;
            auto *layout = new QHBoxLayout(row);
            const std::vector<TableModel> tiles{place(7, TableStatus::open), place(8, TableStatus::busy, named),
                                                place(9, TableStatus::closing, sale(22, 2)),
                                                place(10, TableStatus::closed, sale(23, 0, 2))};
            // Called for its side effect: it opens the window and creates m_host, which the row is
            // added to below. Its own tile appears in the pictures too.
            show(place(1, TableStatus::open));
            // The window takes the stored theme when it opens.
            QVERIFY(test::installRealLook(dark));
            for (const TableModel &t : tiles) {
                // Built directly instead of through show, so the four states stand side by side in
                // one row.
                auto *tile = new TableCardWidget(t, {.label = QStringLiteral("Mesa"), .showLock = true});
                tile->setFixedSize(220, 155);
                layout->addWidget(tile);
            }
            m_host->layout()->addWidget(row);
            // Lets the new row be laid out and painted before the picture is taken.
            QTest::qWait(100);
            const QString theme = dark ? QStringLiteral("dark") : QStringLiteral("light");
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("table_tiles_") + theme + QStringLiteral(".png")));
            // Index 1 is place 8, the busy one, following the order of the list above.
            auto *busy = row->findChildren<TableCardWidget *>().at(1);
            // One-millisecond animations bring the menu to its final look before the picture. The
            // task is not awaited, so the test goes on while the menu is open.
            launchTask(busy->showActions({.enterMs = 1, .reverseMs = 1, .rowHighlightMs = 1}), QStringLiteral("test"));
            QTRY_VERIFY(m_window.navigator->findChild<context_menu::MenuPanel *>());
            QTest::qWait(100);
            QVERIFY(test::saveGrab(m_window.window.get(), QStringLiteral("table_tile_menu_") + theme + QStringLiteral(".png")));
            // Closes the window within the loop, so the next pass opens a new one in the other
            // theme instead of reusing this one.
            m_window = {};
        }
    }

private:
    // The same marker textOf returns. Tests compare against it, so the two strings have to change
    // together.
    static QString none() { return QStringLiteral("<none>"); }
};

// Supplies main with the application object that widgets need. The include after it is required
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestTableCardWidget)
#include "tst_table_card_widget.moc"
