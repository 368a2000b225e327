#pragma once

#include "app/data/checkout/table_checkout.h"
#include "records/orcamento_item.h"
#include "records/pessoa.h"

#include <QColor>
#include <QWidget>

#include <optional>

namespace vorda {

class AppImageWidget;
class StatusBadge;
class ThemedText;

// One labelled value of the item details: the label in small capitals over the value, or
// over a badge in its place.
class DetailField : public QWidget {
    Q_OBJECT
public:
    DetailField(const QString &label, std::optional<QString> value, StatusBadge *badge = nullptr,
                bool emphasis = false, std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    // The value as shown ("-" when absent); empty when a badge stands in its place.
    QString valueText() const;
    StatusBadge *badge() const { return m_badge; }
    ThemedText *valueView() const { return m_value; }

private:
    QString m_label;
    StatusBadge *m_badge = nullptr;
    ThemedText *m_value = nullptr;
};

// The body of "Dados do item": the product picture beside the item's name, code and
// sequence, its detail fields and its observation.
class ProductDetailsContent : public QWidget {
    Q_OBJECT
public:
    ProductDetailsContent(OrcamentoItem item, std::optional<Pessoa> insertedBy, std::optional<Pessoa> cancelledBy,
                          std::optional<TableCheckout> part, QWidget *parent = nullptr);

    const OrcamentoItem &item() const { return m_item; }
    // The fields in their order.
    const QList<DetailField *> &fields() const { return m_fields; }
    DetailField *field(const QString &label) const;
    QString codeLine() const;
    // Null without an observation.
    ThemedText *observation() const { return m_observation; }
    // The picture (the placeholder until and unless its address is known).
    AppImageWidget *image() const { return m_image; }

private:
    void addField(DetailField *field);
    void showImage(std::optional<QString> address);

    OrcamentoItem m_item;
    QList<DetailField *> m_fields;
    QWidget *m_flow = nullptr;
    ThemedText *m_code = nullptr;
    ThemedText *m_observation = nullptr;
    AppImageWidget *m_image = nullptr;
};

} // namespace vorda
