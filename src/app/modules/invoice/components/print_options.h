#pragma once

#include "design/theme/app_fonts.h"
#include "records/configuracao_relatorio_item.h"

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <chrono>
#include <optional>
#include <vector>

namespace vorda {

class AppCard;

// One entry of the dialog "Opções de impressão": a report configured for sales, or one of
// the fixed entries (ids -1 to -4).
struct PrintOption {
    // The configuration's id (0 when absent), or the fixed entry's negative id.
    int id = 0;
    QString title;
    std::optional<QString> subtitle;
    AppIcon icon;
    QColor color;
    // The report's configuration, for a configured report.
    std::optional<ConfiguracaoRelatorioItem> config;

    static constexpr int kPrintNfceId = -1;
    static constexpr int kGenerateNfceId = -2;
    static constexpr int kReprintId = -3;
    static constexpr int kThermalId = -4;

    // "Gerar NFC-e": the sale has no fiscal note that is not cancelled.
    static PrintOption generateNfce();
    // "NFC-e": print the sale's issued note.
    static PrintOption printNfce();
    static PrintOption reprint();
    static PrintOption thermal();
    // A configured report: titled by its description ("Relatório" without one), its
    // code below.
    static PrintOption fromConfig(const ConfiguracaoRelatorioItem &config);
};

// The entries in display order: one per configuration as received, then "Gerar NFC-e"
// or "NFC-e", "Reimpressão de produção" and "Térmica padrão".
std::vector<PrintOption> buildPrintOptions(const std::vector<ConfiguracaoRelatorioItem> &configs, bool hasNote);

// The waits of the options dialog; tests shorten them.
struct PrintOptionsTimings {
    // After the body is first shown, before it takes the keyboard.
    std::chrono::milliseconds focusDelay{150};
};

// The body of "Opções de impressão": the entries as cards (the first nine numbered 1 to
// 9), the highlighted one drawn selected, and the key hint. Closes its dialog with the
// chosen entry, or with nothing on Esc. Keys act on key-down only: Esc, Enter, the
// arrows (wrapping round) and the digits of the numbered entries.
class PrintOptionsContent : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNumberedEntries = 9;
    static const QString &hintText();

    explicit PrintOptionsContent(std::vector<PrintOption> options, PrintOptionsTimings timings = {},
                                 QWidget *parent = nullptr);

    const std::vector<PrintOption> &options() const { return m_options; }
    // The highlighted entry's index.
    int selected() const { return m_selected; }
    AppCard *cardOf(int index) const;
    // The number badge's text of the entry; empty when it has none.
    QString badgeOf(int index) const;

    // Closes the dialog with the entry at the index.
    void choose(int index);
    void close();
    // Moves the highlight by the step, wrapping round at both ends.
    void move(int step);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void bindKeys();
    void redraw();

    std::vector<PrintOption> m_options;
    PrintOptionsTimings m_timings;
    int m_selected = 0;
    std::vector<AppCard *> m_cards;
    std::vector<QString> m_badges;
    bool m_shownOnce = false;
};

} // namespace vorda
