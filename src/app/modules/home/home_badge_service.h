#pragma once

#include <QCoroTask>
#include <QMetaObject>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <optional>

namespace vorda {

class UpdateStream;

// When a badge service reads besides the refresh tick.
struct HomeBadgeOptions {
    // The refresh tick; the app's when absent.
    UpdateStream *stream = nullptr;
    std::chrono::milliseconds period = std::chrono::seconds(90);
};

// Keeps one count of the home sidebar fresh (open tables, open cards): it reads at start,
// on every refresh tick and every 90 seconds, never two reads at once, and tells its
// listeners only when the count changed. A trigger that comes during a read is dropped,
// not queued.
class HomeBadgeService : public QObject {
    Q_OBJECT
public:
    using Loader = std::function<QCoro::Task<int>()>;

    using Options = HomeBadgeOptions;

    // Starts at once: a first read, then reads on each tick of the stream and the timer.
    explicit HomeBadgeService(Loader loader, Options options = {}, QObject *parent = nullptr);
    ~HomeBadgeService() override;

    // One read of the count; completes when the read is over or was skipped.
    QCoro::Task<void> refresh();
    // Stops for good: no more triggers, no listeners, and a read in flight ends without
    // touching the count.
    void dispose();

    // The last count read; absent until the first read succeeds.
    std::optional<int> count() const { return m_count; }
    bool isLoading() const { return m_loading; }
    bool isDisposed() const { return m_disposed; }

Q_SIGNALS:
    void changed();

private:
    void startRefresh();

    Loader m_loader;
    QMetaObject::Connection m_updateSubscription;
    QTimer m_timer;
    bool m_disposed = false;
    bool m_loading = false;
    std::optional<int> m_count;
};

// The services of the sidebar's "Mesas" and "Comandas" counts, running, owned by `home`.
HomeBadgeService *createTablesBadgeService(QObject *home, HomeBadgeService::Options options = {});
HomeBadgeService *createCardsBadgeService(QObject *home, HomeBadgeService::Options options = {});

} // namespace vorda
