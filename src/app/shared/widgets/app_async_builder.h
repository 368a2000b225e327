#pragma once

#include "app/core/utils/launch_task.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <unordered_map>
#include <vector>

class QVariantAnimation;

namespace vorda {

// A failed load as the failure builder and the error view receive it.
struct AsyncFailure
{
    std::exception_ptr error;
    QString text;
    QString stackTrace;
};

// What the error view shows by default: the callout "Não foi possível carregar os dados."
// with a "Detalhes" button that hands the failure to the error-details handler.
class AsyncErrorView : public QWidget
{
    Q_OBJECT
public:
    explicit AsyncErrorView(AsyncFailure failure, QWidget *parent = nullptr);
    const AsyncFailure &failure() const { return m_failure; }
    QWidget *detailsButton() const { return m_details; }

private:
    AsyncFailure m_failure;
    QWidget *m_details;
};

namespace async_detail {
template <typename T> struct IsOptional : std::false_type {};
template <typename U> struct IsOptional<std::optional<U>> : std::true_type {};
// Lists and maps: an empty result of these goes to the empty builder.
template <typename T> struct IsCollection : std::false_type {};
template <typename U> struct IsCollection<QList<U>> : std::true_type {};
template <typename U> struct IsCollection<std::vector<U>> : std::true_type {};
template <typename K, typename V> struct IsCollection<QMap<K, V>> : std::true_type {};
template <typename K, typename V> struct IsCollection<QHash<K, V>> : std::true_type {};
template <typename K, typename V> struct IsCollection<std::map<K, V>> : std::true_type {};
template <typename K, typename V> struct IsCollection<std::unordered_map<K, V>> : std::true_type {};
} // namespace async_detail

// The part of the asynchronous builder that does not depend on the result type: what is
// shown, the 200 ms cross-fade from waiting to the outcome, the error details hook.
class AppAsyncBuilderBase : public QWidget
{
    Q_OBJECT

public:
    enum class State { loading, failed, none, empty, data };
    using ErrorDetailsHandler = std::function<void(const AsyncFailure &)>;

    // What "Detalhes" opens (the station's error dialog); set once by the access layer.
    static void setErrorDetailsHandler(ErrorDetailsHandler handler);
    static const ErrorDetailsHandler &errorDetailsHandler();

    State state() const { return m_state; }
    // "loading" while the load runs, "done" once it has ended or failed.
    QString shownKey() const { return m_state == State::loading ? QStringLiteral("loading") : QStringLiteral("done"); }
    // The control on screen (null for an empty box).
    QWidget *shown() const { return m_shown; }
    bool isFading() const;
    void setFadeDuration(int ms) { m_fadeMs = ms; }
    // A control shown while loading in place of the compact loading view.
    void setLoadingBuilder(std::function<QWidget *()> builder) { m_loadingBuilder = std::move(builder); }

    QSize sizeHint() const override;

protected:
    explicit AppAsyncBuilderBase(QWidget *parent);
    void resizeEvent(QResizeEvent *event) override;

    // Starts following a new load; returns its generation.
    int beginLoad();
    bool isCurrentLoad(int generation) const { return generation == m_generation; }
    void showOutcome(State state, QWidget *widget);
    QWidget *errorView(const AsyncFailure &failure);

private:
    void present(QWidget *widget, bool fade);

    State m_state = State::loading;
    int m_generation = 0;
    int m_fadeMs = 200;
    QPointer<QWidget> m_shown;
    QPointer<QWidget> m_leaving;
    QVariantAnimation *m_fade = nullptr;
    std::function<QWidget *()> m_loadingBuilder;
    bool m_hasShown = false;
};

// Shows the outcome of one asynchronous load with one look for waiting, failure, nothing
// found and the data. Give it a new load with setFuture; the outcome of an older load is
// never shown once a newer one was given.
//
//   auto *tables = new AppAsyncBuilder<QList<Mesa>>([](const QList<Mesa> &list) { return new MesaGrid(list); });
//   tables->setEmptyBuilder([] { return new EmptyStateView(...); });
//   tables->setFuture(MesaRepository::list());
template <typename T>
class AppAsyncBuilder : public AppAsyncBuilderBase
{
public:
    using DataBuilder = std::function<QWidget *(const T &)>;
    // Given the failure of a failed load, or none for a load that ended without a result.
    using FailureBuilder = std::function<QWidget *(const std::optional<AsyncFailure> &)>;
    using EmptyBuilder = std::function<QWidget *()>;

    explicit AppAsyncBuilder(DataBuilder dataBuilder, QWidget *parent = nullptr)
        : AppAsyncBuilderBase(parent)
        , m_data(std::move(dataBuilder))
    {
    }

    void setFailureBuilder(FailureBuilder builder) { m_failure = std::move(builder); }
    void setEmptyBuilder(EmptyBuilder builder) { m_empty = std::move(builder); }

    void setFuture(QCoro::Task<T> task)
    {
        const int generation = beginLoad();
        launchTask(follow(QPointer<AppAsyncBuilder>(this), std::move(task), generation),
                   QStringLiteral("AppAsyncBuilder"));
    }

private:
    static QCoro::Task<void> follow(QPointer<AppAsyncBuilder> self, QCoro::Task<T> task, int generation)
    {
        std::optional<T> result;
        std::exception_ptr error;
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        if (!self || !self->isCurrentLoad(generation))
            co_return;
        if (error)
            self->onFailed(error);
        else
            self->onResult(*result);
    }

    void onFailed(std::exception_ptr error)
    {
        AsyncFailure failure{error, describeException(error), QString()};
        QWidget *widget = m_failure ? m_failure(failure) : nullptr;
        showOutcome(State::failed, widget ? widget : errorView(failure));
    }

    void onNone()
    {
        QWidget *widget = m_failure ? m_failure(std::nullopt) : nullptr;
        showOutcome(State::none, widget);
    }

    void onResult(const T &value)
    {
        if constexpr (async_detail::IsOptional<T>::value) {
            if (!value) {
                onNone();
                return;
            }
        }
        if constexpr (async_detail::IsCollection<T>::value) {
            if (value.empty()) {
                showOutcome(State::empty, m_empty ? m_empty() : nullptr);
                return;
            }
        }
        showOutcome(State::data, m_data(value));
    }

    DataBuilder m_data;
    FailureBuilder m_failure;
    EmptyBuilder m_empty;
};

} // namespace vorda
