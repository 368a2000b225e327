#pragma once

#include "records/orcamento.h"

#include <QWidget>

namespace vorda {

// The payments summary of a sale beside its details in the sales history. The payments of
// a sale arrive with checkout; until then the card stands empty.
class InvoicePaymentsCard : public QWidget
{
    Q_OBJECT
public:
    explicit InvoicePaymentsCard(Orcamento sale, QWidget *parent = nullptr);

    const Orcamento &sale() const { return m_sale; }

private:
    Orcamento m_sale;
};

} // namespace vorda
