#pragma once

// The sale screen running its real flows against the fake back office: the operator
// signed in on company 1, the default hot keys, a navigator window with a home page, and
// what the flow tests look at (the dialog on top, the notices, the requests sent). With it
// come the task-end tracker, the JSON texts and the prompt answers the flow tests use.

#include "app/core/keyboard/keyboard.h"
#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/state/global_notifier.h"
#include "app/core/store/memory1.h"
#include "app/core/streams/update_stream.h"
#include "app/data/access/access_repository.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "app/modules/invoice/invoice_actions.h"
#include "app/modules/invoice/invoice_page.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/async_wait.h"
#include "support/json_text.h"
#include "support/navigator_window.h"
#include "support/open_sales.h"
#include "support/prompt_answers.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"
#include "support/task_end.h"

#include <QApplication>
#include <QTest>

#include <chrono>
#include <memory>

namespace vorda::test {

// Table 7 with its open sale 55 (type 5), as the table map hands it to the sale screen.
inline constexpr qint64 kTableSevenSale = 55;
inline TableModel tableSeven()
{
    return TableModel(Orcamento{.id = kTableSevenSale, .situacao = 1, .tipoPedido = 5}, TableStatus::busy, 7, 5);
}

class SaleScreenFixture {
public:
    SaleScreenFixture()
    {
        AccessRepository::installServerAuthorizer();
        m_station = std::make_unique<SignInStation>();
        m_station->signInCashier();
        useDefaultKeys();
        m_stream = quietStream();
        m_window = openNavigatorWindow({{QStringLiteral("/home/"), [] { return new QWidget; }}}, QSize(1440, 900));
        QApplication::setActiveWindow(m_window.window.get());
        if (!QTest::qWaitForWindowActive(m_window.window.get()))
            QTest::qFail("the window never became active", __FILE__, __LINE__);
        [[maybe_unused]] auto home = m_window.navigator->pushNamed(QStringLiteral("/home/"));
        m_station->office->clearRequests();
    }

    ~SaleScreenFixture()
    {
        m_prompt.reset();
        m_window = {};
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        InvoiceController::searchController().clear();
        m_stream.reset();
        m_station.reset();
    }

    fakes::FakeBackOffice &office() { return *m_station->office; }
    QWidget *window() const { return m_window.window.get(); }
    NavigatorState *navigator() const { return m_window.navigator; }

    // The supervisor's prompt answers with these credentials (none: refused) and keeps
    // each prompt's subtitle.
    void answerPrompts(std::optional<AuthorizationAnswer> answer) { m_prompt.emplace(std::move(answer)); }
    // The subtitles of the prompts answered so far.
    QStringList asked() const { return m_prompt ? m_prompt->asked : QStringList(); }

    // Pushes the sale screen with the flows of InvoiceController and waits for its sale.
    InvoicePage *open(TableModel table, std::optional<InvoiceInitialAction> action = std::nullopt)
    {
        InvoicePage::Options options;
        options.focusDelay = std::chrono::milliseconds(40);
        options.stream = m_stream.get();
        auto page = std::make_shared<QPointer<InvoicePage>>();
        auto route = Route::page(QStringLiteral("sale"), [page, table, action, options] {
            auto *created = new InvoicePage(table, true, action, options);
            *page = created;
            return created;
        });
        [[maybe_unused]] auto pushed = m_window.navigator->push(std::move(route));
        if (!QTest::qWaitFor([page] { return *page && ((*page)->isLoaded() || (*page)->hasFailed()); }, 10000))
            return nullptr;
        return (*page)->isLoaded() ? page->data() : nullptr;
    }

    // Presses the key where the keyboard is.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget *to = QApplication::focusWidget();
        QTest::keyClick(to ? to : window(), Qt::Key(key), modifiers);
    }

    Route *top() const { return m_window.navigator->topRoute(); }
    // The modal dialog on top, if any.
    AppDialogShell *shell() const { return topDialog(m_window.navigator); }
    QString dialogTitle() const { return shell() ? shell()->header()->titleText()->text() : QString(); }
    // The notices on show, oldest first.
    QList<TavroToast *> toasts() const { return m_window.navigator->overlayLayer()->findChildren<TavroToast *>(); }
    // "title / message" of each notice on show.
    QStringList notices() const { return noticeTexts(m_window.navigator); }
    // The requests that change something ("POST /vendas/venda/55/..."), in order.
    QStringList writes() const
    {
        QStringList out;
        for (const fakes::FakeRequest &request : m_station->office->requests()) {
            if (request.method != "GET")
                out << QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path;
        }
        return out;
    }

private:
    std::unique_ptr<SignInStation> m_station;
    std::unique_ptr<UpdateStream> m_stream;
    NavigatorWindow m_window;
    std::optional<PromptAnswers> m_prompt;
};

} // namespace vorda::test
