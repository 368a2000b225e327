/*
 * Answers print calls from the lists a test fills in and records each request. ScopedPrintService
 * installs such a fake through replacePrintService() and keeps the previous service to put back.
 */
#include "support/fake_print_service.h"

#include <algorithm>
#include <stdexcept>

namespace vorda::test {

QCoro::Task<QList<PrinterQueue>> FakePrintService::printers()
{
    // QCoro 0.8 moves from a non-const lvalue given to co_return: hand back a copy.
    const QList<PrinterQueue> copy = queues;
    co_return copy;
}

QCoro::Task<PrintResult> FakePrintService::printPdf(QByteArray pdf, QString printer, QString jobName,
                                                    PrintOptions options)
{
    // Recorded before any check, so jobs that throw or are refused are kept too.
    jobs.append({printer, jobName, pdf, options});
    // Looked up by the printer text exactly as given and before the queue search, so a failure can
    // be set for a printer that is not in queues.
    if (const auto failure = failures.constFind(printer); failure != failures.cend())
        throw std::runtime_error(failure->toStdString());
    if (pdf.isEmpty())
        co_return PrintResult::refused(QStringLiteral("there is no document to print on %1").arg(printer));
    const auto known = std::find_if(queues.cbegin(), queues.cend(), [&](const PrinterQueue &queue) {
        return queue.name.compare(printer, Qt::CaseInsensitive) == 0;
    });
    if (printer.isEmpty() || known == queues.cend())
        co_return PrintResult::refused(QStringLiteral("the printer %1 is not installed").arg(printer));
    // Uses the queue's own spelling, as the search ignores case: a job for "CAIXA" finds the
    // refusal stored under "Caixa".
    if (const auto refusal = refusals.constFind(known->name); refusal != refusals.cend())
        co_return PrintResult::refused(*refusal);
    // Only accepted jobs take a number, so after a refusal the next accepted job still follows on.
    co_return PrintResult{true, m_nextJobId++, {}};
}

QCoro::Task<bool> FakePrintService::printWithDialog(QByteArray pdf, QString jobName,
                                                    QPointer<QWidget> parent)
{
    dialogs.append({jobName, pdf, parent});
    co_return dialogPrints && !pdf.isEmpty();
}

ScopedPrintService::ScopedPrintService()
{
    auto fake = std::make_unique<FakePrintService>();
    // Taken before ownership moves away with the unique_ptr.
    m_fake = fake.get();
    m_previous = replacePrintService(std::move(fake));
}

ScopedPrintService::~ScopedPrintService()
{
    replacePrintService(std::move(m_previous));
}

} // namespace vorda::test
