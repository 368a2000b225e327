#pragma once

#include "design/theme/app_fonts.h"

#include <QMargins>
#include <QWidget>

#include <optional>

namespace vorda {

class AppTextAtom;
class TintedIconTile;

struct AppSectionHeaderOptions
{
    std::optional<QString> subtitle{};
    AppIcon icon{};
    std::optional<QColor> iconColor{};
    // A number or a text, shown in a pill after the title.
    std::optional<QString> count{};
    QWidget *trailing = nullptr;
    QMargins insets;
    bool compact = false;
};

// The title row of a section: an optional icon tile, the title with an optional count pill,
// an optional muted subtitle under it, and an optional trailing element at the right.
class AppSectionHeader : public QWidget
{
    Q_OBJECT

public:
    using Options = AppSectionHeaderOptions;

    explicit AppSectionHeader(const QString &title, Options options = {}, QWidget *parent = nullptr);

    QString title() const;
    QString subtitle() const;
    QString count() const;
    TintedIconTile *iconTile() const { return m_tile; }

private:
    AppTextAtom *m_title;
    AppTextAtom *m_subtitle = nullptr;
    QWidget *m_pill = nullptr;
    QString m_count{};
    TintedIconTile *m_tile = nullptr;
};

} // namespace vorda
