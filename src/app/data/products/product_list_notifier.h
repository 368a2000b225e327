#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace vorda {

// The product grid's filter: the group shown (-1 for all) and the search text.
class ProductListNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    int groupId() const { return m_groupId; }
    const std::optional<QString> &search() const { return m_search; }

    void updateGroup(int id);
    void updateSearch(std::optional<QString> text);
    // All groups, no search text.
    void clearState();

Q_SIGNALS:
    void changed();

private:
    int m_groupId = -1;
    std::optional<QString> m_search;
};

// The one product list notifier, made on first use.
ProductListNotifier &productNotifier();

} // namespace vorda
