#pragma once

#include "records/orcamento.h"

#include <QWidget>

namespace vorda {

// The payments made on a sale, as the sale screen shows them for a billed sale. For now an
// empty panel: the payment list arrives with checkout.
class PaidSection : public QWidget {
    Q_OBJECT
public:
    explicit PaidSection(Orcamento sale, QWidget *parent = nullptr);

    const Orcamento &sale() const { return m_sale; }

private:
    Orcamento m_sale;
};

} // namespace vorda
