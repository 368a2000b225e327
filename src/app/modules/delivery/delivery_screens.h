#pragma once

#include "app/modules/shared/route_title_page.h"

#include <QWidget>

namespace vorda {

// The delivery board, home body 7. A plain page until the board is built.
class DeliveryPage : public RouteTitlePage
{
    Q_OBJECT
public:
    explicit DeliveryPage(QWidget *parent = nullptr);
};

// The notifications list, home body 8. A plain page until the list is built.
class NotificationsPage : public RouteTitlePage
{
    Q_OBJECT
public:
    explicit NotificationsPage(QWidget *parent = nullptr);
};

// Shows itself only while the given condition of the delivery service holds, following
// the service's changes. Empty until the delivery screens fill it.
class DeliveryConditionalWidget : public QWidget
{
    Q_OBJECT
public:
    enum class When { Visible, NotificationsVisible };
    DeliveryConditionalWidget(When when, QWidget *parent);

    // Whether the service lets it draw now.
    bool isShown() const;

protected:
    bool event(QEvent *event) override;

private:
    void follow();
    When m_when;
};

// The delivery status of the top bar: nothing unless the delivery service is visible.
class DeliveryTopBarStatus : public DeliveryConditionalWidget
{
    Q_OBJECT
public:
    explicit DeliveryTopBarStatus(QWidget *parent = nullptr);
};

// The passive delivery banner: nothing unless notifications are visible.
class DeliveryPassiveBanner : public DeliveryConditionalWidget
{
    Q_OBJECT
public:
    explicit DeliveryPassiveBanner(QWidget *parent = nullptr);
};

// The notifications bell: nothing unless notifications are visible.
class VordaNotificationsButton : public DeliveryConditionalWidget
{
    Q_OBJECT
public:
    explicit VordaNotificationsButton(QWidget *parent = nullptr);
};

} // namespace vorda
