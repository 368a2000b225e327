/*
 * Builds a question without a confirm button, whose content is one flat button per company. A
 * click ends the dialog's route with that company as its result, and the waiting coroutine hands
 * it on to the caller.
 */
#include "app/modules/login/company_choice_dialog.h"

#include "app/core/navigation/navigator_state.h"
#include "app/core/navigation/route.h"
#include "app/shared/dialogs/confirmation_dialog.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <any>

namespace vorda {

QString companyChoiceTitle(const Empresa &company)
{
    if (company.nomeFantasia && !company.nomeFantasia->isEmpty())
        return *company.nomeFantasia;
    if (company.razaoSocial && !company.razaoSocial->isEmpty())
        return *company.razaoSocial;
    // An id of 7 gives "Empresa 7"; without an id only the word and its space remain.
    return QStringLiteral("Empresa ") + (company.id ? QString::number(*company.id) : QString());
}

QCoro::Task<std::optional<Empresa>> showCompanyChoice(std::vector<Empresa> companies)
{
    ConfirmationDialogOptions<Empresa> options;
    options.subtitle = QStringLiteral("Empresas autorizadas para este operador");
    options.icon = AppIcon{QStringLiteral("storefront")};
    options.maxWidth = 560;
    options.hasConfirmAction = false;
    // The companies are captured by copy, so the builder holds its own list, whenever the dialog
    // calls it.
    options.contentWidget = [companies]() -> QWidget * {
        auto *list = new QWidget;
        list->setObjectName(QStringLiteral("companyChoiceList"));
        auto *column = new QVBoxLayout(list);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(4);
        for (const Empresa &company : companies) {
            auto *row = new QPushButton(companyChoiceTitle(company), list);
            row->setObjectName(QStringLiteral("companyRow"));
            row->setFlat(true);
            row->setCursor(Qt::PointingHandCursor);
            row->setMinimumHeight(48);
            row->setStyleSheet(QStringLiteral("text-align: left; padding: 0 12px;"));
            QObject::connect(row, &QPushButton::clicked, row, [row, company] {
                // The route is looked up at the click, from the row's place in the widget tree.
                // Only a current route is popped, so a click does nothing while another route lies
                // on top.
                Route *route = Route::of(row);
                if (route && route->isCurrent())
                    route->navigator()->popRoute(route, std::any(company));
            });
            column->addWidget(row);
        }
        return list;
    };
    co_return co_await kShowConfirmationDialogWithReturn<Empresa>(QStringLiteral("Escolha a empresa"),
                                                                  std::move(options));
}

} // namespace vorda
