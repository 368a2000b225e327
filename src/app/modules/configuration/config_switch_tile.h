#pragma once

#include "design/atoms/app_control.h"

#include <QList>
#include <QWidget>

#include <functional>

namespace vorda {

// One clickable row of a ConfigSwitchTile: an optional indent arrow (nested rows), the
// title over a muted subtitle, and the switch at the right end. A click, Enter or Space
// calls the change action with the opposite of the value; the row keeps no state of its
// own beyond what it draws.
class ConfigSwitchRow : public AppControl {
    Q_OBJECT
public:
    ConfigSwitchRow(QString title, QString subtitle, bool value,
                    std::function<void(bool)> onChanged, bool compact, QWidget *parent = nullptr);

    const QString &title() const { return m_title; }
    QString pressLabel() const override { return m_title; }
    const QString &subtitle() const { return m_subtitle; }
    bool value() const { return m_value; }
    void setValue(bool value);
    bool isNested() const { return m_nested; }
    void setNested(bool nested);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Where the switch is drawn.
    QRectF switchRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int rowHeight() const;

    QString m_title;
    QString m_subtitle;
    bool m_value;
    std::function<void(bool)> m_onChanged;
    bool m_compact;
    bool m_nested = false;
};

// A switch row on a bordered surface (radius 10), with further tiles drawn below it,
// each after a divider and with an indent arrow. The caller redraws it with the new value
// (setValue) after the change action ran.
class ConfigSwitchTile : public QWidget {
    Q_OBJECT
public:
    ConfigSwitchTile(const QString &title, const QString &subtitle, bool value,
                     std::function<void(bool)> onChanged, bool compact = false,
                     const QList<ConfigSwitchTile *> &nested = {}, QWidget *parent = nullptr);

    ConfigSwitchRow *row() const { return m_row; }
    const QList<ConfigSwitchTile *> &nestedTiles() const { return m_nested; }
    bool value() const { return m_row->value(); }
    void setValue(bool value) { m_row->setValue(value); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ConfigSwitchRow *m_row;
    QList<ConfigSwitchTile *> m_nested;
    QList<QWidget *> m_dividers;
    bool m_framed = true;
};

} // namespace vorda
