#pragma once

#include "records/orcamento.h"

#include <QWidget>

namespace vorda {

// A compact summary of a sale's payments, for the tiles of the sales history. For now an
// empty chip: the payment lookup arrives with checkout.
class InvoicePaymentsChip : public QWidget {
    Q_OBJECT
public:
    explicit InvoicePaymentsChip(Orcamento sale, QWidget *parent = nullptr);

    const Orcamento &sale() const { return m_sale; }
    QSize sizeHint() const override { return {0, 0}; }

private:
    Orcamento m_sale;
};

} // namespace vorda
