/*
 * Watches the application's focus changes and starts a one-shot timer when the focus is outside
 * the search field; when it fires, the field takes the focus unless the product grid has it or a
 * dialog shows.
 */
#include "app/modules/invoice/search_focus_keeper.h"

#include "app/modules/invoice/invoice_actions.h"

#include <QApplication>
#include <QWidget>

namespace vorda {

SearchFocusKeeper::SearchFocusKeeper(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(m_options.delay);
    connect(&m_timer, &QTimer::timeout, this, &SearchFocusKeeper::takeBack);
    connect(qApp, &QApplication::focusChanged, this, &SearchFocusKeeper::onFocusChanged);
}

void SearchFocusKeeper::stop()
{
    m_timer.stop();
    disconnect(qApp, nullptr, this, nullptr);
}

void SearchFocusKeeper::onFocusChanged()
{
    if (m_options.isActive && !m_options.isActive())
        return;
    if (InvoiceController::searchFocusNode().hasFocus() || (m_options.isDialogVisible && m_options.isDialogVisible()))
        return;
    // Starting a running timer restarts it, so the delay counts from the last change that gets
    // here.
    m_timer.start();
}

void SearchFocusKeeper::takeBack()
{
    if (InvoiceController::productsFocusNode().hasFocus()
        || (m_options.isDialogVisible && m_options.isDialogVisible()))
        return;
    InvoiceController::searchFocusNode().requestFocus();
}

} // namespace vorda
