#pragma once

#include "app/data/cashdesk/cashdesk_repository.h"
#include "app/shared/widgets/app_async_builder.h"

#include <QWidget>

#include <functional>
#include <vector>

class QTableView;

namespace vorda {

class AppButton;

// The signed-in employee's cash-desk sessions, page of the route "/cashDesk/": a plus
// button (no action yet) over the grid of movements. The page has no title bar and no
// way back of its own; it is reached by its route name only. Each build asks the back
// office again: the page builds when it is made and whenever it is shown again.
class CashDeskPage : public QWidget {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<std::vector<Movimento>>()>;

    explicit CashDeskPage(QWidget *parent = nullptr);

    // Sends the request again and shows its outcome.
    void build();

    AppButton *addButton() const { return m_add; }
    AppAsyncBuilder<std::vector<Movimento>> *content() const { return m_content; }
    // The grid on screen, null while loading, after a failure or with no movements.
    QTableView *grid() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    AppButton *m_add;
    AppAsyncBuilder<std::vector<Movimento>> *m_content;
    bool m_hidden = false;
};

} // namespace vorda
