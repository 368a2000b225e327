/*
 * Lays out number keys in rows and turns each press into an edit of the text held by a controller.
 * Construction and the setters that affect the keys go through rebuild(), which deletes the keys
 * and makes them anew, so a key pointer is good only until the next rebuild. A press reads the
 * controller's current value, computes the new text, passes it through the mask if there is one,
 * writes it back and then calls notify(). Without a controller a press does nothing.
 */
#include "design/molecules/app_keyboard.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vorda {

namespace {
const QString kBackspace = QStringLiteral("\u2190");
}

AppKeyboard::AppKeyboard(TextController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    rebuild();
}

void AppKeyboard::setController(TextController *controller) { m_controller = controller; }
void AppKeyboard::setMask(TextInputFormatterPtr mask) { m_mask = std::move(mask); }
void AppKeyboard::setOnChanged(std::function<void(const QString &)> f) { m_onChanged = std::move(f); }

void AppKeyboard::setShowClear(bool show)
{
    // An unchanged flag must not rebuild, because that would needlessly destroy keys that callers
    // may hold.
    if (show == m_showClear)
        return;
    m_showClear = show;
    rebuild();
}

void AppKeyboard::setShowDoubleZero(bool show)
{
    if (show == m_showDoubleZero)
        return;
    m_showDoubleZero = show;
    rebuild();
}

void AppKeyboard::setSpacing(int spacing)
{
    m_spacing = spacing;
    rebuild();
}

void AppKeyboard::setKeysTakeFocus(bool takeFocus)
{
    m_keysTakeFocus = takeFocus;
    rebuild();
}

AppNumberButtonAtom *AppKeyboard::key(const QString &label) const
{
    for (const auto &row : m_rows) {
        for (AppNumberButtonAtom *k : row) {
            if (k->label() == label)
                return k;
        }
    }
    return nullptr;
}

QList<AppNumberButtonAtom *> AppKeyboard::rowKeys(int row) const
{
    // Rows 0 to 2 hold the digits and row 3 the bottom keys; an index outside that gives an empty
    // list.
    return row >= 0 && row < m_rows.size() ? m_rows.at(row) : QList<AppNumberButtonAtom *>{};
}

QSize AppKeyboard::sizeHint() const
{
    return QSize(280, 280);
}

void AppKeyboard::rebuild()
{
    // A widget accepts no second layout, so the old one has to go first. Deleting it frees the
    // nested row layouts but not the keys, which are deleted separately.
    delete layout();
    for (const auto &row : std::as_const(m_rows))
        qDeleteAll(row);
    m_rows.clear();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(m_spacing);

    auto makeKey = [this](const QString &label, Action action, bool muted, const AppIcon &icon) {
        auto *k = new AppNumberButtonAtom(label, this);
        k->setMuted(muted);
        k->setIcon(icon);
        // A key without an action of its own types its label.
        k->setOnPressed(action ? std::move(action) : Action([this, label] { input(label); }));
        if (!m_keysTakeFocus)
            k->setFocusPolicy(Qt::NoFocus);
        return k;
    };

    QList<QStringList> digits = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}};
    for (const QStringList &labels : digits) {
        QList<AppNumberButtonAtom *> row;
        for (const QString &label : labels)
            row << makeKey(label, {}, false, {});
        m_rows << row;
    }
    QList<AppNumberButtonAtom *> last;
    last << makeKey(kBackspace, [this] { backspace(); }, true, AppIcon{QStringLiteral("backspace")});
    if (m_showClear)
        last << makeKey(QStringLiteral("C"), [this] { clearText(); }, true, {});
    last << makeKey(QStringLiteral("0"), {}, false, {});
    if (m_showDoubleZero) {
        // Two separate inputs, so a mask sees one digit at a time and the change callback runs
        // twice: "12" becomes "120", then "1200".
        last << makeKey(QStringLiteral("00"), [this] {
            input(QStringLiteral("0"));
            input(QStringLiteral("0"));
        }, false, {});
    }
    m_rows << last;

    for (const auto &row : std::as_const(m_rows)) {
        auto *line = new QHBoxLayout;
        line->setSpacing(m_spacing);
        for (AppNumberButtonAtom *k : row) {
            // The shadow room of the keys is part of the gap between them.
            k->setMinimumSize(0, 0);
            // Equal stretch shares each row among its own keys, so a bottom row of two or four
            // does not line up with the three columns above.
            line->addWidget(k, 1);
        }
        column->addLayout(line, 1);
    }
}

void AppKeyboard::notify()
{
    if (m_onChanged && m_controller)
        m_onChanged(m_controller->text());
}

void AppKeyboard::input(const QString &k)
{
    if (!m_controller)
        return;
    const TextEditingValue old = m_controller->value();
    if (m_mask) {
        // Through a mask the key is always appended; the caret is the mask's business.
        TextEditingValue next{old.text + k, -1, -1};
        m_controller->setText(m_mask->formatEditUpdate(old, next).text);
    } else {
        QString text;
        // Without a selection the key goes to the end, wherever the caret stands. With one it
        // replaces the selected part: "1234" with 1 to 3 selected and key 9 gives "194".
        if (!old.selectionIsValid() || old.selectionIsCollapsed()) {
            text = old.text + k;
        } else {
            // The selection may run backwards, so its ends are put in order first.
            const int start = std::min(old.selectionStart, old.selectionEnd);
            const int end = std::max(old.selectionStart, old.selectionEnd);
            text = old.text.left(start) + k + old.text.mid(end);
        }
        m_controller->setValue(TextEditingValue::collapsedAtEnd(text));
    }
    notify();
}

void AppKeyboard::backspace()
{
    if (!m_controller)
        return;
    const TextEditingValue old = m_controller->value();
    if (old.text.isEmpty())
        return;
    QString text = old.text;
    // Removes the last character whatever the caret or selection; the mask then formats what is
    // left.
    text.chop(1);
    if (m_mask) {
        const TextEditingValue formatted = m_mask->formatEditUpdate(old, {text, -1, -1});
        text = formatted.text;
    }
    m_controller->setValue(TextEditingValue::collapsedAtEnd(text));
    notify();
}

void AppKeyboard::clearText()
{
    if (!m_controller)
        return;
    m_controller->clear();
    notify();
}

} // namespace vorda
