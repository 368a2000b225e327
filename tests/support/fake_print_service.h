#pragma once

#include "app/core/platform/print_service.h"

#include <QHash>

#include <memory>

namespace vorda::test {

// A print service that prints nothing: it answers from the queues a test gives it and
// records every print and dialog it is asked for.
class FakePrintService : public PrintService {
public:
    struct Job {
        QString printer;
        QString jobName;
        QByteArray pdf;
        PrintOptions options;
    };
    struct DialogRequest {
        QString jobName;
        QByteArray pdf;
        QPointer<QWidget> parent;
    };

    // The installed queues.
    QList<PrinterQueue> queues;
    // Queues (by name) that refuse every job, with the refusal's text.
    QHash<QString, QString> refusals;
    // Queues (by name) on which the print call itself fails: it throws a runtime_error
    // with that text (the job is still recorded in jobs).
    QHash<QString, QString> failures;
    // What the print dialog answers: true as if the user printed, false as if cancelled.
    bool dialogPrints = true;

    // What was asked of it, in order. Refused jobs are in jobs too.
    QList<Job> jobs;
    QList<DialogRequest> dialogs;

    QCoro::Task<QList<PrinterQueue>> printers() override;
    QCoro::Task<PrintResult> printPdf(QByteArray pdf, QString printer, QString jobName,
                                      PrintOptions options = {}) override;
    QCoro::Task<bool> printWithDialog(QByteArray pdf, QString jobName,
                                      QPointer<QWidget> parent = nullptr) override;

private:
    int m_nextJobId = 1;
};

// Puts a FakePrintService in place of the app-wide print service for as long as it lives,
// then puts back the one that was there.
class ScopedPrintService {
public:
    ScopedPrintService();
    ~ScopedPrintService();
    ScopedPrintService(const ScopedPrintService &) = delete;
    ScopedPrintService &operator=(const ScopedPrintService &) = delete;

    FakePrintService &fake() { return *m_fake; }
    FakePrintService *operator->() { return m_fake; }

private:
    FakePrintService *m_fake = nullptr;
    std::unique_ptr<PrintService> m_previous;
};

} // namespace vorda::test
