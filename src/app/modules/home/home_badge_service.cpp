/*
 * Reads a count through a loader coroutine and signals when it differs from the last one. The
 * constructor, the stream's tick and a repeating timer all enter through startRefresh(), which
 * launches refresh(); m_loading turns away overlapping reads and m_disposed ends the service for
 * good.
 */
#include "app/modules/home/home_badge_service.h"

#include "app/core/streams/update_stream.h"
#include "app/core/utils/debug_log.h"
#include "app/core/utils/launch_task.h"
#include "app/data/cards/card_repository.h"
#include "app/data/tables/tables_respository.h"

#include <QPointer>

namespace vorda {

HomeBadgeService::HomeBadgeService(Loader loader, Options options, QObject *parent)
    : QObject(parent)
    , m_loader(std::move(loader))
{
    startRefresh();
    UpdateStream &stream = options.stream ? *options.stream : updateStream();
    m_updateSubscription = connect(&stream, &UpdateStream::tick, this, &HomeBadgeService::startRefresh);
    // Counted from creation and independent of the tick: a long refresh delay still
    // leaves the badge at most this old.
    m_timer.setInterval(options.period);
    connect(&m_timer, &QTimer::timeout, this, &HomeBadgeService::startRefresh);
    m_timer.start();
}

HomeBadgeService::~HomeBadgeService()
{
    dispose();
}

void HomeBadgeService::startRefresh()
{
    launchTask(refresh(), QStringLiteral("HomeBadgeService"));
}

QCoro::Task<void> HomeBadgeService::refresh()
{
    if (m_disposed || m_loading)
        co_return;
    m_loading = true;
    // The service may be destroyed during the wait, so no member is touched after it until this
    // pointer is checked.
    QPointer<HomeBadgeService> self(this);
    std::optional<int> result;
    QString failure;
    try {
        result = co_await m_loader();
    } catch (...) {
        failure = describeException(std::current_exception());
    }
    if (!self)
        co_return;
    // Cleared after a failed read too, or every later refresh would be skipped.
    m_loading = false;
    if (m_disposed)
        co_return;
    if (!result) {
        debugLog(QStringLiteral("HomeBadgeService"), failure);
        co_return;
    }
    // An absent count differs from any number, so a first read of 0 signals as well. A failed read
    // left earlier, keeping the old count.
    if (result != m_count) {
        m_count = result;
        Q_EMIT changed();
    }
}

void HomeBadgeService::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    disconnect(m_updateSubscription);
    m_timer.stop();
    disconnect(this, &HomeBadgeService::changed, nullptr, nullptr);
}

HomeBadgeService *createTablesBadgeService(QObject *home, HomeBadgeService::Options options)
{
    return new HomeBadgeService([] { return TablesRespository::getOpenTablesNumber(); }, options, home);
}

HomeBadgeService *createCardsBadgeService(QObject *home, HomeBadgeService::Options options)
{
    return new HomeBadgeService([] { return CardRepository::getOpenCardsNumber(); }, options, home);
}

} // namespace vorda
