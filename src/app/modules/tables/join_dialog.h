#pragma once

#include "app/core/utils/launch_task.h"
#include "app/data/tables/table_model.h"
#include "design/atoms/app_control.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace vorda {

class AppDialogShell;
class AppFilterChip;
class AppSearchField;
class AppSectionHeader;
class AppCallout;
class Route;
class TextController;
class UpdateStream;
namespace detail {
class DialogButton;
}

// What the join dialog hands back: the place that receives everything and the places that
// are emptied, in the order they were chosen (never empty, never holding the destination).
struct JoinSelection
{
    TableModel destination;
    std::vector<TableModel> origins;
};

// Which places may take part in a join, and which a typed search finds.
struct JoinRules
{
    // Numbered 1 or above, busy (not closing) with something to move: a net value above 0.
    static bool canBeOrigin(const TableModel &model);
    // Numbered 1 or above, busy or free; closing and closed places take nothing.
    static bool canBeDestination(const TableModel &model);
    // An empty query; the number typed; a query inside the number padded to three digits
    // or inside the customer's name (any case).
    static bool matches(const TableModel &model, const QString &query);
    // The model's total, else its sale's net value, else 0.
    static double netValue(const TableModel &model);
    // "Mesa 005".
    static QString placeText(const QString &noun, int number);
};

// One place in a grid of the join dialog: its number on a square, the customer and the net
// value; chosen places wear the grid's accent and a check, places taken by the other grid a
// block sign and no reaction to taps.
class JoinTile : public AppControl
{
    Q_OBJECT
public:
    JoinTile(TableModel model, QColor accent, bool selected, bool disabled, Action onTap,
             QWidget *parent = nullptr);

    const TableModel &model() const { return m_model; }
    bool isSelected() const { return m_selected; }
    bool isDisabled() const { return m_disabled; }
    QString nameText() const;
    QString valueText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    TableModel m_model;
    QColor m_accent;
    bool m_selected;
    bool m_disabled;
};

// The second confirmation's body: the warning, the origins with their values and the
// destination.
class JoinSummary : public QWidget
{
    Q_OBJECT
public:
    JoinSummary(const QString &noun, const std::vector<TableModel> &origins, const TableModel &destination,
                QWidget *parent = nullptr);
};

// Joining tables or cards: the busy places to empty and the place that receives their
// items, chosen by tapping tiles or typing numbers, then confirmed once more.
class JoinDialog : public QWidget
{
    Q_OBJECT
public:
    enum class DestinationFilter { busy, open };

    JoinDialog(std::vector<TableModel> tables, QString noun, QWidget *parent = nullptr);
    ~JoinDialog() override;

    const std::vector<TableModel> &tables() const { return m_tables; }
    const QString &noun() const { return m_noun; }
    DestinationFilter filter() const { return m_filter; }
    void setFilter(DestinationFilter filter);
    const std::vector<int> &chosenOrigins() const { return m_origins; }
    std::optional<int> chosenDestination() const { return m_destination; }

    AppDialogShell *shell() const { return m_shell; }
    AppSearchField *originField() const { return m_originField; }
    AppSearchField *destinationField() const { return m_destinationField; }
    TextController *originText() const { return m_originText.get(); }
    TextController *destinationText() const { return m_destinationText.get(); }
    AppSectionHeader *originHeader() const { return m_originHeader; }
    AppFilterChip *busyChip() const { return m_busyChip; }
    AppFilterChip *openChip() const { return m_openChip; }
    // The tiles of each grid as shown, in order.
    QList<JoinTile *> originTiles() const;
    QList<JoinTile *> destinationTiles() const;
    // The text a grid shows instead of tiles; empty while it has tiles.
    QString originEmptyText() const;
    QString destinationEmptyText() const;
    QString summaryText() const;
    AppCallout *summaryBar() const { return m_summary; }
    detail::DialogButton *confirmButton() const { return m_confirm; }

    // The models each grid lists now.
    std::vector<TableModel> originCandidates() const;
    std::vector<TableModel> destinationCandidates() const;

    void onEnter();
    void toggleOrigin(const TableModel &model);
    void selectDestination(const TableModel &model);
    bool pickOrigin(const QString &text);
    bool pickDestination(const QString &text);
    bool canConfirm() const;
    // Asks once more and closes the dialog with the selection when confirmed.
    QCoro::Task<void> confirm();
    // Closes the dialog without a result.
    void cancel();

    // The typed place: among the visible tiles the one with that number, else the first
    // of them; with none visible, the first candidate with that number.
    static std::optional<TableModel> findTyped(const QString &text, const std::vector<TableModel> &candidates,
                                               const std::vector<TableModel> &visible);

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::optional<TableModel> modelOf(int number) const;
    bool isOrigin(int number) const;
    void bindKeys();
    void redraw();
    QWidget *buildGrid(const std::vector<TableModel> &models, bool origins, const QString &emptyText);
    void notice(const QString &message);

    std::vector<TableModel> m_tables;
    QString m_noun;
    std::unique_ptr<TextController> m_originText;
    std::unique_ptr<TextController> m_destinationText;
    std::vector<int> m_origins;
    std::optional<int> m_destination;
    DestinationFilter m_filter;

    AppDialogShell *m_shell = nullptr;
    AppSearchField *m_originField = nullptr;
    AppSearchField *m_destinationField = nullptr;
    QVBoxLayout *m_column = nullptr;
    AppSectionHeader *m_originHeader = nullptr;
    QWidget *m_originHeaderSlot = nullptr;
    QWidget *m_originPanel = nullptr;
    QWidget *m_destinationPanel = nullptr;
    AppFilterChip *m_busyChip = nullptr;
    AppFilterChip *m_openChip = nullptr;
    QWidget *m_summarySlot = nullptr;
    AppCallout *m_summary = nullptr;
    detail::DialogButton *m_confirm = nullptr;
    QPointer<Route> m_boundRoute;
};

// Opens the join dialog for the places over the app's navigator; gives the selection once
// confirmed twice, none when closed (or when there is no navigator).
QCoro::Task<std::optional<JoinSelection>> showJoinDialog(QString noun, std::vector<TableModel> tables);

// What the table map and the card list do on "Junção": the dialog over their list, then the
// join under the loading overlay, then a refresh tick and the destination's sale screen.
struct JoinRequest
{
    QString noun;
    QString failureTitle;
    // The page's current list; none when its load failed.
    std::function<QCoro::Task<std::optional<std::vector<TableModel>>>()> currentList;
    UpdateStream *stream = nullptr;
};
QCoro::Task<void> runJoin(QPointer<QWidget> page, JoinRequest request);

// No list: what a page that is gone gives.
QCoro::Task<std::optional<std::vector<TableModel>>> noPlaces();

// The join of a page that gives its current list through currentList().
template <typename Page>
QCoro::Task<void> joinPlaces(Page *page, QString noun, QString failureTitle, UpdateStream *stream)
{
    QPointer<Page> self(page);
    JoinRequest request;
    request.noun = std::move(noun);
    request.failureTitle = std::move(failureTitle);
    request.currentList = [self]() { return self ? self->currentList() : noPlaces(); };
    request.stream = stream;
    return runJoin(QPointer<QWidget>(page), std::move(request));
}

// Starts that join and leaves it to run.
template <typename Page>
void startJoin(Page *page, QString noun, QString failureTitle, UpdateStream *stream)
{
    launchTask(joinPlaces(page, std::move(noun), std::move(failureTitle), stream), QStringLiteral("JoinDialog"));
}

} // namespace vorda
