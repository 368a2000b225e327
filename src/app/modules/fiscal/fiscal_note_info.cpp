#include "app/modules/fiscal/fiscal_note_info.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

namespace vorda {

namespace {

constexpr qint64 kContingency = 2;

// A date as the back office writes it: "2026-12-18" or a full date and time.
std::optional<QDate> readDate(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime.date();
    const QDate date = QDate::fromString(trimmed.left(10), Qt::ISODate);
    if (date.isValid() && (trimmed.size() == 10))
        return date;
    return std::nullopt;
}

// A time as the back office writes it: "14:37", "14:37:05" (with or without fractions),
// or a full date and time whose time part counts.
std::optional<QTime> readTime(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QDateTime dateTime = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    if (dateTime.isValid())
        return dateTime.time();
    const QTime time = QTime::fromString(trimmed, Qt::ISODateWithMs);
    if (time.isValid())
        return time;
    return std::nullopt;
}

} // namespace

QString fiscalNoteDateTime(const std::optional<QString> &date, const std::optional<QString> &time)
{
    const QString raw = date.value_or(QString());
    if (!date || !time)
        return raw;
    const std::optional<QDate> day = readDate(*date);
    const std::optional<QTime> hour = readTime(*time);
    if (!day || !hour)
        return raw;
    // Minutes, not the month: the time reads as the clock showed it.
    return day->toString(QStringLiteral("dd/MM/yy")) + QLatin1Char(' ') + hour->toString(QStringLiteral("HH:mm"));
}

PdfCustomInfo buildFiscalNoteInfo(const NotaFiscal &note)
{
    PdfCustomInfo info;
    info.insert(QStringLiteral("status"),
                note.situacao == kContingency ? QStringLiteral("Contingência") : QStringLiteral("Autorizado"));
    info.insert(QStringLiteral("message"), note.retornoWebService.value_or(QString()));
    info.insert(QStringLiteral("protocolo"), note.protocolo.value_or(QString()));
    info.insert(QStringLiteral("protocoloDataHora"), fiscalNoteDateTime(note.dataEntSai, note.horaEntSai));
    info.insert(QStringLiteral("chaveAcesso"), note.chaveAcesso.value_or(QString()));
    return info;
}

} // namespace vorda
