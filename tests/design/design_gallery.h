/*
 * Lays out sample buttons, badges, chips, text fields, icons and cards on one widget, in fixed
 * states such as selected, loading, disabled and invalid, so that they can be looked at or driven
 * by a test. All the work happens in the constructor, which stacks rows of controls in one column
 * and keeps no members for them. The gallery is the parent of its controls and text controllers,
 * so they live exactly as long as it does. A helper function builds two galleries next to each
 * other, the first in a light theme scope and the second in a dark one.
 */
#pragma once

// Every control of the design system, in one theme or both side by side; built only into
// the tests, to look at and to drive.
#include "design/atoms/app_buttons.h"
#include "design/atoms/app_card.h"
#include "design/atoms/app_text_atom.h"
#include "design/atoms/app_text_switcher_atom.h"
#include "design/atoms/app_textfield_atom.h"
#include "design/atoms/badges.h"
#include "design/molecules/app_keyboard.h"
#include "design/theme/app_palette.h"
#include "design/theme/svg_gen_image.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vorda::test {

// There are no accessors: code that drives a control has to find it through the widget tree or by
// its position. Without Q_OBJECT the meta-object system sees the gallery as a plain QWidget, so a
// lookup by this type cannot tell it apart.
class DesignGallery : public QWidget
{
public:
    explicit DesignGallery(QWidget *parent = nullptr);
};


namespace gallery_detail {

// addLayout makes the new row a child of the column, so the caller only fills it and must not
// delete it. Rows appear in the order of the calls, with 8 pixels between the controls of a row
// whatever spacing the column uses.
inline QHBoxLayout *row(QVBoxLayout *column)
{
    auto *r = new QHBoxLayout;
    r->setSpacing(8);
    column->addLayout(r);
    return r;
}

} // namespace gallery_detail

inline DesignGallery::DesignGallery(QWidget *parent) : QWidget(parent)
{
    using gallery_detail::row;
    // Passing the gallery to the layout installs it at once, so each row and widget added later is
    // placed and sized by it.
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(10);

    auto *title = new AppTextAtom(QStringLiteral("Galeria de componentes"), this);
    // The style is handed over as a function of the theme context, not as a finished text style,
    // so the title follows the theme it is shown in and not one picked here.
    title->setStyle([](const TavroThemeContext &t) { return t.textStyles().titleLarge; });
    column->addWidget(title);

    auto *badges = row(column);
    // Each label is paired with its own hue, so the five dotted badges show five palette colours
    // next to each other in an otherwise equal form.
    const QList<std::pair<QString, QColor>> hues = {
        {"Livre", AppPalette::success()}, {"Ocupada", AppPalette::danger()},
        {"Fechando", AppPalette::warning()}, {"Reservada", AppPalette::info()},
        {"Delivery", AppPalette::violet()}};
    for (const auto &[label, hue] : hues) {
        auto *b = new StatusBadge(label, hue, this);
        b->setDot(true);
        badges->addWidget(b);
    }
    auto *solid = new StatusBadge(QStringLiteral("Pago"), AppPalette::success(), this);
    solid->setSolid(true);
    solid->setIcon(AppIcon{"check"});
    badges->addWidget(solid);
    auto *compact = new StatusBadge(QStringLiteral("compacto"), AppPalette::info(), this);
    compact->setCompact(true);
    badges->addWidget(compact);
    badges->addWidget(new GlowDot(AppPalette::success(), 8, this));
    badges->addWidget(new KeyBadge(QStringLiteral("F8"), this));
    badges->addWidget(new KeycapHint(QStringLiteral("ENTER"), this));
    // The stretch at the end of a row takes up the spare width. Without it the controls would be
    // pulled apart or widened as the gallery grows.
    badges->addStretch();

    auto *tiles = row(column);
    auto *tile1 = new TintedIconTile(AppIcon{"table_restaurant"}, this);
    tile1->setColor(AppPalette::info());
    auto *tile2 = new TintedIconTile(AppIcon{"settings"}, this);
    auto *tile3 = new TintedIconTile(AppIcon{"receipt_long"}, this);
    tile3->setSolid(true);
    tiles->addWidget(tile1);
    tiles->addWidget(tile2);
    tiles->addWidget(tile3);
    tiles->addWidget(new ShortcutHintText(QStringLiteral("ENTER cria a comanda  \u2022  ESC cancela"), Qt::AlignLeft, this));
    tiles->addStretch();

    auto *callout = new AppCallout(AppPalette::danger(), AppIcon{"error_outline"},
                                   QStringLiteral("Não foi possível carregar os dados."), this);
    auto *details = new AppTintedButton(AppIcon{"bug_report"}, QStringLiteral("Detalhes"), this);
    details->setColor(AppPalette::danger());
    details->setButtonHeight(32);
    // The empty handler gives the button something to call, so it is shown as usable while a click
    // changes nothing in the gallery.
    details->setOnPressed([] {});
    callout->setTrailing(details);
    column->addWidget(callout);
    auto *neutral = new AppCallout(AppPalette::neutral(), AppIcon{"info"},
                                   QStringLiteral("Aviso neutro e compacto."), this);
    // Neutral and compact are set together here, while the callout above keeps the defaults and
    // adds a trailing button, so the two differ in colour, size and content.
    neutral->setNeutral(true);
    neutral->setCompact(true);
    column->addWidget(neutral);

    auto *buttons = row(column);
    auto *save = new AppActionButton(QStringLiteral("Salvar"), this);
    save->setIcon(AppIcon{"save"});
    save->setShortcut(QStringLiteral("F8"));
    save->setOnPressed([] {});
    buttons->addWidget(save);
    // This is the one button in the row that gets no press handler, and no other call marks it as
    // disabled. Giving it a handler like its neighbours would take away the disabled sample.
    auto *disabled = new AppActionButton(QStringLiteral("Desativado"), this);
    disabled->setShortcut(QStringLiteral("F8"));
    buttons->addWidget(disabled);
    auto *loading = new AppActionButton(QStringLiteral("Enviando"), this);
    // Loading is combined with a handler, so what sets this button apart from the disabled one
    // beside it is the loading state and not a missing action.
    loading->setLoading(true);
    loading->setOnPressed([] {});
    buttons->addWidget(loading);
    auto *outlined = new AppActionButton(QStringLiteral("Cancelar"), this);
    outlined->setOutlined(true);
    outlined->setShortcut(QStringLiteral("ESC"));
    outlined->setOnPressed([] {});
    buttons->addWidget(outlined);
    auto *danger = new AppActionButton(QStringLiteral("Excluir"), this);
    danger->setOutlined(true);
    danger->setColor(AppPalette::danger());
    danger->setIcon(AppIcon{"delete"});
    danger->setOnPressed([] {});
    buttons->addWidget(danger);
    buttons->addStretch();

    auto *buttons2 = row(column);
    auto *gradient = new AppGradientButton(QStringLiteral("Criar / Localizar"), this);
    gradient->setColor(argb(0xFF0891B2));
    gradient->setIcon(AppIcon{"add"});
    gradient->setShortcut(QStringLiteral("F2"));
    gradient->setOnPressed([] {});
    buttons2->addWidget(gradient);
    auto *tinted = new AppTintedButton(AppIcon{"print"}, QStringLiteral("Imprimir"), this);
    tinted->setShortcut(QStringLiteral("F9"));
    tinted->setOnPressed([] {});
    buttons2->addWidget(tinted);
    auto *tinted2 = new AppTintedButton(AppIcon{"refresh"}, QStringLiteral("Atualizar"), this);
    tinted2->setTinted(true);
    tinted2->setColor(AppPalette::success());
    tinted2->setOnPressed([] {});
    buttons2->addWidget(tinted2);
    auto *square = new AppIconSquareButton(AppIcon{"dark_mode"}, this);
    square->setOnPressed([] {});
    buttons2->addWidget(square);
    auto *square2 = new AppIconSquareButton(AppIcon{"fullscreen"}, this);
    square2->setColor(AppPalette::success());
    square2->setOnPressed([] {});
    buttons2->addWidget(square2);
    buttons2->addStretch();

    auto *chips = row(column);
    auto *all = new AppFilterChip(QStringLiteral("Todas"), this);
    all->setSelected(true);
    all->setCount(12);
    chips->addWidget(all);
    auto *free = new AppFilterChip(QStringLiteral("Livres"), this);
    free->setDotColor(AppPalette::success());
    free->setCount(5);
    chips->addWidget(free);
    auto *busy = new AppFilterChip(QStringLiteral("Ocupadas"), this);
    busy->setIcon(AppIcon{"groups"});
    chips->addWidget(busy);
    // The switcher needs a stack of pages to work with. Two empty pages are enough, and since the
    // stack is in no layout it is pinned to 1 by 1 pixel so that it covers nothing of the gallery.
    auto *stack = new QStackedWidget(this);
    stack->addWidget(new QWidget(stack));
    stack->addWidget(new QWidget(stack));
    stack->setFixedSize(1, 1);
    auto *switcher = new AppTextSwitcherAtom(QStringLiteral("Histórico"), QStringLiteral("Atual"), true, stack, this);
    // The stack is captured by pointer, which is fine because it and the switcher share the
    // gallery as parent. The right side maps to page 1 and the left side to page 0, so both pages
    // must exist.
    switcher->setOnChanged([stack](bool right) { stack->setCurrentIndex(right ? 1 : 0); });
    chips->addWidget(switcher);
    chips->addStretch();

    auto *fields = new QGridLayout;
    fields->setHorizontalSpacing(12);
    fields->setVerticalSpacing(12);
    // Each field gets a controller of its own, parented to the gallery. Sharing one would tie the
    // texts of several samples together.
    auto *name = new AppTextfieldAtom(new TextController(QStringLiteral("Mesa 12"), this), this);
    name->setLabel(QStringLiteral("Identificação"));
    fields->addWidget(name, 0, 0);
    auto *money = new AppTextfieldAtom(new TextController(QStringLiteral("25,90"), this), this);
    money->setLabel(QStringLiteral("Valor"));
    money->setPrefixText(QStringLiteral("R$ "));
    money->setPrefixIcon(AppIcon{"payments"});
    fields->addWidget(money, 0, 1);
    auto *hint = new AppTextfieldAtom(new TextController(this), this);
    hint->setHint(QStringLiteral("Buscar produto"));
    hint->setPrefixIcon(AppIcon{"search"});
    fields->addWidget(hint, 1, 0);
    auto *error = new AppTextfieldAtom(new TextController(QStringLiteral("123"), this), this);
    error->setLabel(QStringLiteral("CPF"));
    // The validator refuses whatever is typed, so this sample stays invalid.
    error->setValidator([](const QString &) { return std::optional<QString>(QStringLiteral("CPF inválido")); });
    // Validation is run by hand, since nobody types into the field before it is looked at and the
    // error would otherwise wait for some later trigger.
    error->validate();
    fields->addWidget(error, 1, 1);
    auto *off = new AppTextfieldAtom(new TextController(QStringLiteral("Desativado"), this), this);
    off->setEnabled(false);
    fields->addWidget(off, 2, 0);
    auto *bare = new AppTextfieldAtom(new TextController(QStringLiteral("Sem borda"), this), this);
    bare->setBordered(false);
    fields->addWidget(bare, 2, 1);
    const auto cpfMask = std::make_shared<const TextInputMask>(QStringLiteral("999.999.999-99"));
    // The starting text goes through the mask before it reaches the controller, as the field gets
    // its formatter only afterwards. The mask has eleven 9 places, one for each of the eleven
    // digits passed in.
    auto *cpf = new AppTextfieldAtom(new TextController(cpfMask->apply("12345678901"), this), this);
    cpf->setLabel(QStringLiteral("CPF"));
    cpf->setInputFormatters({cpfMask});
    cpf->setMaxLines(1);
    fields->addWidget(cpf, 3, 0);
    const auto amounts = TextInputMask::amounts(QStringLiteral("9+,99"));
    auto *amount = new AppTextfieldAtom(new TextController(amounts->apply("123456"), this), this);
    amount->setLabel(QStringLiteral("Valor recebido"));
    amount->setPrefixText(QStringLiteral("R$ "));
    amount->setTextAlign(Qt::AlignRight);
    // The same mask object formats the starting amount and the later typing, so both follow one
    // pattern.
    amount->setInputFormatters({amounts});
    fields->addWidget(amount, 3, 1);
    auto *notes = new AppTextfieldAtom(
        new TextController(QStringLiteral("Sem cebola, molho à parte e pão bem tostado; entregar junto com as "
                                          "bebidas da mesa 4.\nTroco para R$ 100,00."),
                           this),
        this);
    notes->setLabel(QStringLiteral("Observações"));
    notes->setKeyboardType(AppTextfieldAtom::KeyboardType::Multiline);
    notes->setMinLines(2);
    // The notes take row 4 across both columns. Their text holds a line break and a first line
    // long enough to wrap, which shows how a multiline field grows beyond its minimum of two
    // lines.
    fields->addWidget(notes, 4, 0, 1, 2);
    column->addLayout(fields);

    auto *icons = row(column);
    const QList<std::pair<SvgGenImage, QColor>> kinds = {
        {Assets::icons::creditCard, AppPalette::info()}, {Assets::icons::money, AppPalette::success()},
        {Assets::icons::pix, AppPalette::primary(false)}, {Assets::icons::bankSlip, AppPalette::warning()},
        {Assets::icons::ticket, AppPalette::violet()}, {Assets::icons::other, AppPalette::danger()}};
    // With SourceIn the icon's own opacity is kept and its colour is replaced by the given one, so
    // the shape stays and only the tint differs.
    for (const auto &[icon, colour] : kinds)
        icons->addWidget(icon.svg(ColorFilter::mode(colour, QPainter::CompositionMode_SourceIn), 28, 28, this));
    icons->addStretch();

    auto *bottom = row(column);
    auto *keypadController = new TextController(QStringLiteral("1234"), this);
    auto *keypad = new AppKeyboard(keypadController, this);
    keypad->setShowClear(true);
    keypad->setShowDoubleZero(true);
    // The keypad is held at 260 by 260, so the rest of the bottom row is left to the cards, which
    // are added with stretch 1.
    keypad->setFixedSize(260, 260);
    bottom->addWidget(keypad);

    auto *cards = new QVBoxLayout;
    auto *plain = new AppCard(new AppTextAtom(QStringLiteral("Cartão simples"), this), this);
    cards->addWidget(plain);
    auto *selected = new AppCard(new AppTextAtom(QStringLiteral("Cartão selecionado"), this), this);
    selected->setSelected(true);
    selected->setOnTap([] {});
    cards->addWidget(selected);
    auto *island = new AppIslandCard(new AppTextAtom(QStringLiteral("Ilha"), this), this);
    cards->addWidget(island);
    auto *standard = new QHBoxLayout;
    // Check box, radio button and push button are plain Qt widgets, here to show how they look
    // among the design system's own controls.
    auto *check = new QCheckBox(QStringLiteral("Marcado"), this);
    check->setChecked(true);
    standard->addWidget(check);
    auto *radio = new QRadioButton(QStringLiteral("Opção"), this);
    standard->addWidget(radio);
    auto *push = new QPushButton(QStringLiteral("Botão"), this);
    standard->addWidget(push);
    cards->addLayout(standard);
    cards->addStretch();
    bottom->addLayout(cards, 1);
    // Spare height collects below the last row, so the rows above keep their height and distance
    // in a tall window.
    column->addStretch();
}

// Returns one widget with the light gallery on the left and the dark one on the right. Without a
// parent the caller owns the result; deleting it removes both scopes and galleries.
inline QWidget *makeGalleryPair(QWidget *parent = nullptr)
{
    auto *pair = new QWidget(parent);
    auto *layout = new QHBoxLayout(pair);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (bool dark : {false, true}) {
        // Each half has its own scope, so both themes can be seen at the same time without
        // switching the application's theme.
        auto *scope = new ThemeScope(dark, pair);
        auto *inner = new QVBoxLayout(scope);
        inner->setContentsMargins(0, 0, 0, 0);
        // The gallery is created with the scope as its parent from the start, so its controls are
        // already below the right scope while they are being built.
        inner->addWidget(new DesignGallery(scope));
        layout->addWidget(scope);
    }
    return pair;
}

} // namespace vorda::test
