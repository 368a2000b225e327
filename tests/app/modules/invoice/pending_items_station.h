#pragma once

// What the tests of the pending items and of sending them share: an operator signed in on
// the fake back office, whose supervisor (identification "9876") may change prices, the
// supervisor prompt answered by the test, and a navigator window on a home page, with the
// dialog and notices the operator sees there.

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/overlay_layer.h"
#include "app/core/navigation/route.h"
#include "app/core/store/memory1.h"
#include "app/data/invoice/general_invoice_notifier.h"
#include "app/data/invoice/invoice_product_list_notifier.h"
#include "app/data/products/local_product_list_notifier.h"
#include "design/atoms/app_text_atom.h"
#include "design/molecules/app_dialog_shell.h"
#include "design/molecules/tavro_toast.h"
#include "design/molecules/themed_text.h"
#include "support/async_wait.h"
#include "support/navigator_window.h"
#include "support/prompt_answers.h"
#include "support/screen_texts.h"
#include "support/signed_in_station.h"

#include <QApplication>
#include <QLabel>
#include <QTest>

#include <memory>
#include <optional>

namespace vorda::test {

class PendingItemsStation {
public:
    explicit PendingItemsStation(QSize size)
    {
        station = std::make_unique<SignInStation>();
        station->signInCashier();
        fakes::Json &rights = office().state()["backoffice"]["permissoes"]["1"];
        for (const char *code : {"ALTVALORPRODVENDADESC", "ALTVALORPRODVENDAACRESC"})
            rights.push_back(fakes::Json{{"grupoUsuarioId", 1}, {"tipo", "R"}, {"objeto", code},
                                         {"liberar", true}, {"confirmar", false}});
        prompt.emplace(AuthorizationAnswer{QStringLiteral("9876"), QStringLiteral("preço")});
        RouteTable pages;
        pages.insert(QStringLiteral("/home/"), [] { return new QLabel(QStringLiteral("home")); });
        window = openNavigatorWindow(std::move(pages), size);
        QApplication::setActiveWindow(window.window.get());
        if (!QTest::qWaitForWindowActive(window.window.get()))
            QTest::qFail("the window never became active", __FILE__, __LINE__);
        [[maybe_unused]] auto home = window.navigator->push(window.navigator->namedRoute(QStringLiteral("/home/")));
        office().clearRequests();
    }

    ~PendingItemsStation()
    {
        prompt.reset();
        window = {};
        localProducts().clearProductList();
        generalInvoiceNotifier().clearState();
        invoiceProductNotifier().clearState();
        station.reset();
    }

    fakes::FakeBackOffice &office() const { return *station->office; }

    AppDialogShell *dialog() const
    {
        return test::topDialog(window.navigator);
    }
    QString dialogTitle() const { return dialog() ? dialog()->header()->titleText()->text() : QString(); }
    QString dialogSubtitle() const
    {
        return dialog() && dialog()->header()->subtitleText() ? dialog()->header()->subtitleText()->text() : QString();
    }
    // Every text of the dialog on top, joined by " | ".
    QString dialogText() const
    {
        if (!dialog())
            return QString();
        QStringList texts;
        for (const AppTextAtom *text : dialog()->findChildren<AppTextAtom *>())
            texts << text->text();
        for (const ThemedText *text : dialog()->findChildren<ThemedText *>())
            texts << text->text();
        for (const QLabel *label : dialog()->findChildren<QLabel *>())
            texts << label->text();
        texts.removeAll(QString());
        return texts.join(QStringLiteral(" | "));
    }
    // "title / message" of each notice on show.
    QStringList notices() const
    {
        return test::noticeTexts(window.navigator);
    }
    QString topName() const { return window.navigator->topRoute()->name(); }

    std::unique_ptr<SignInStation> station;
    NavigatorWindow window;
    // The supervisor's answer (none: refused) and the subtitles the prompt was opened with.
    std::optional<PromptAnswers> prompt;
};

} // namespace vorda::test
