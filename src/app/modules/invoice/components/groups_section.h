#pragma once

#include "records/produto_grupo.h"

#include <QList>
#include <QScrollArea>
#include <QWidget>

#include <optional>
#include <vector>

class QHBoxLayout;

namespace vorda {

class AppFilterChip;

// The row of product-group chips: "Todos" and one chip per group, scrolling sideways (by
// the wheel and by dragging), with a trailing element at its right end. The chips follow
// the product filter.
class GroupsSection : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;

    GroupsSection(std::optional<std::vector<ProdutoGrupo>> groups, QWidget *trailing, QWidget *parent = nullptr);

    void setGroups(std::optional<std::vector<ProdutoGrupo>> groups);
    QList<AppFilterChip *> chips() const { return m_chips; }
    QScrollArea *strip() const { return m_strip; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void refreshSelection();
    void select(std::optional<qint64> id);

    std::vector<ProdutoGrupo> m_groups;
    QScrollArea *m_strip = nullptr;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_rowLayout = nullptr;
    QList<AppFilterChip *> m_chips;
    QList<int> m_chipGroups;
};

} // namespace vorda
