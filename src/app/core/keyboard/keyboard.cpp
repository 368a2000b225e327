/*
 * Holds the fixed table of hot-key actions and the map from key names to Qt key codes. An action's
 * enum position picks its row, which supplies the label, the area and the default key name. Button
 * labels instead ask the global notifier for the key bound at that moment, and logicalKeyForName()
 * turns such names into codes.
 */
#include "app/core/keyboard/keyboard.h"

#include "app/core/state/global_notifier.h"

#include <Qt>

namespace vorda {

namespace {

// Labels are UTF-8 and key names plain ASCII, hence the different conversions below. Default keys
// repeat between areas but not within one: "f1" serves Nfce, Faturar, Orçamento, Geral and
// Balanca.
struct ActionInfo {
    const char *label;
    const char *defaultKey;
};

// In declaration order of Keyboard.
constexpr ActionInfo kActions[] = {
    {"Nfce-Visualizar PDF", "f3"},
    {"Nfce-Imprimir", "f2"},
    {"Nfce-autorizar NFCe", "f1"},
    {"Faturar-Selecionar Descontos", "f9"},
    {"Faturar-Selecionar Pagamentos", "f12"},
    {"Faturar-Alterar Cliente", "f11"},
    {"Faturar-Faturar", "f1"},
    {"Orçamento-Finalizar e Faturar", "f5"},
    {"Orçamento-Confirmar e Continuar", "f2"},
    {"Orçamento-cancelar orçamento", "f12"},
    {"Orçamento-transferir itens", "f11"},
    {"Orçamento-impressão", "f7"},
    {"x-sair", "escape"},
    {"x-confirmar", "enter"},
    {"Orçamento-térmica", "f6"},
    {"Orçamento-estacionados", "f9"},
    {"Orçamento-estacionar", "f8"},
    {"Orçamento-finalizar orçamento", "f4"},
    {"Orçamento-limpar produtos", "f3"},
    {"Orçamento-confirmar produtos", "f1"},
    {"Geral-histórico", "f1"},
    {"Geral-criar ficha/comanda", "f2"},
    {"Geral-juntar mesas", "f3"},
    {"Balanca-Capturar Peso balança", "f1"},
    {"Orçamento-reabrir orçamento", "f10"},
};
// Catches a missing or extra row, but not two rows swapped, which would silently exchange their
// labels and keys.
static_assert(std::size(kActions) == EnumNames<Keyboard>::members.size());

const ActionInfo &info(Keyboard action)
{
    return kActions[enumIndex(action)];
}

} // namespace

QString keyboardLabel(Keyboard action)
{
    return QString::fromUtf8(info(action).label);
}

QString keyboardArea(Keyboard action)
{
    // "Orçamento-cancelar orçamento" gives "Orçamento". Renaming the text before the hyphen
    // therefore moves an action to another group.
    return keyboardLabel(action).section(QLatin1Char('-'), 0, 0);
}

QString keyboardDefaultKeyName(Keyboard action)
{
    return QString::fromLatin1(info(action).defaultKey);
}

QString keyboardKeyLabel(Keyboard action)
{
    // Fixed text, whatever key the action is bound to; the notifier is not asked.
    if (action == Keyboard::enter)
        return QStringLiteral("ENTER");
    // The bound name, so the label never shows a key other than the one that fires.
    const std::optional<QString> name = globalNotifier().boundKeyboardKeyName(action);
    if (!name)
        return QString();
    return name->toUpper().left(3);
}

// Built on the first call and then shared, so the returned reference stays valid until static
// objects are destroyed at exit. "enter" is Qt's Key_Return, the main key; the keypad's is
// Key_Enter.
const QHash<QString, int> &stringToLogicalKeyboardKey()
{
    static const QHash<QString, int> keys = [] {
        QHash<QString, int> map{
            {QStringLiteral("escape"), Qt::Key_Escape},
            {QStringLiteral("delete"), Qt::Key_Delete},
            {QStringLiteral("enter"), Qt::Key_Return},
            {QStringLiteral("space"), Qt::Key_Space},
            {QStringLiteral("home"), Qt::Key_Home},
            {QStringLiteral("end"), Qt::Key_End},
            {QStringLiteral("pageUp"), Qt::Key_PageUp},
            {QStringLiteral("pageDown"), Qt::Key_PageDown},
            {QStringLiteral("insert"), Qt::Key_Insert},
        };
        // Qt numbers the function keys consecutively, so "f1" is Key_F1 + 0 and "f24" is Key_F1 +
        // 23.
        for (int n = 1; n <= 24; ++n)
            map.insert(QStringLiteral("f%1").arg(n), Qt::Key_F1 + (n - 1));
        return map;
    }();
    return keys;
}

std::optional<int> logicalKeyForName(const QString &name)
{
    // A second map with lower-cased names, so "PageUp" and "pageUp" both look up "pageup". Blanks
    // are not removed: " f1" finds nothing unless the caller trims it.
    static const QHash<QString, int> lowered = [] {
        QHash<QString, int> map;
        const QHash<QString, int> &keys = stringToLogicalKeyboardKey();
        for (auto it = keys.begin(); it != keys.end(); ++it)
            map.insert(it.key().toLower(), it.value());
        return map;
    }();
    const auto found = lowered.constFind(name.toLower());
    if (found == lowered.constEnd())
        return std::nullopt;
    return *found;
}

} // namespace vorda
