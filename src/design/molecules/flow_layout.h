#pragma once

#include <QLayout>
#include <QList>

namespace vorda {

// Lays its items out in rows, left to right, at their natural sizes, wrapping to a new row
// when the next one does not fit: chip rows and field lists that must never cut an item.
class FlowLayout : public QLayout
{
public:
    FlowLayout(int horizontalSpacing, int verticalSpacing, QWidget *parent = nullptr);
    ~FlowLayout() override;

    int horizontalSpacing() const { return m_across; }
    int verticalSpacing() const { return m_between; }

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    // Places the items (or only measures) inside rect; gives the height used.
    int arrange(const QRect &rect, bool place) const;

    QList<QLayoutItem *> m_items;
    int m_across;
    int m_between;
};

} // namespace vorda
