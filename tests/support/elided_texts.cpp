/*
 * Finds the texts a widget tree shows cut. elidedTexts() gathers root and its descendants, passes
 * over hidden ones and names not asked for, and gives the rest to elidedText(), which tries the
 * known widget types in turn.
 */
#include "support/elided_texts.h"

#include "design/atoms/app_buttons.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_search_field.h"
#include "design/molecules/themed_text.h"

#include <QWidget>

#include <optional>

namespace vorda::test {

namespace {

// The text a widget draws cut, if it is one of the atoms that report it.
std::optional<QString> elidedText(QWidget *widget)
{
    // The first type that fits decides: a text atom that is not cut ends the search here with no
    // text.
    if (auto *atom = qobject_cast<AppTextAtom *>(widget))
        return atom->isElided() ? std::optional(atom->text()) : std::nullopt;
    if (auto *text = qobject_cast<ThemedText *>(widget))
        return text->isElided() ? std::optional(text->text()) : std::nullopt;
    if (auto *button = qobject_cast<AppActionButton *>(widget))
        return button->isElided() ? std::optional(button->label()) : std::nullopt;
    if (auto *button = qobject_cast<AppTintedButton *>(widget))
        return button->isElided() ? std::optional(button->label()) : std::nullopt;
    if (auto *chip = qobject_cast<AppFilterChip *>(widget))
        return chip->isElided() ? std::optional(chip->pressLabel()) : std::nullopt;
    if (auto *badge = qobject_cast<StatusBadge *>(widget))
        return badge->isElided() ? std::optional(badge->label()) : std::nullopt;
    if (auto *field = qobject_cast<AppSearchField *>(widget))
        return field->isHintCut() ? std::optional(field->editor()->placeholderText()) : std::nullopt;
    // Other widget types count as not cut, so a new atom needs a branch above to be noticed.
    return std::nullopt;
}

} // namespace

QStringList elidedTexts(QWidget *root, const QStringList &names)
{
    QStringList out;
    if (!root)
        return out;
    // findChildren() gives descendants only, so root is put in by hand.
    QList<QWidget *> widgets{root};
    widgets += root->findChildren<QWidget *>();
    for (QWidget *widget : widgets) {
        // Visibility is judged relative to root, so root need not be on screen. Root itself is let
        // through even when hidden.
        if (!widget->isVisibleTo(root) && widget != root)
            continue;
        if (!names.isEmpty() && !names.contains(widget->objectName()))
            continue;
        if (const std::optional<QString> text = elidedText(widget))
            out << widget->objectName() + QStringLiteral(": ") + *text;
    }
    return out;
}

} // namespace vorda::test
