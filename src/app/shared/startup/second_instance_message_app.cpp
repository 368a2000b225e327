/*
 * Builds a dark page with an icon, a two-line message and one button, stacked and centred. The
 * constructor does all the work, and nothing on the page changes afterwards. The button's callback
 * only emits finished(), so ending the process is left to whoever is connected to that signal.
 */
#include "app/shared/startup/second_instance_message_app.h"

#include "design/theme/app_palette.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vorda {

namespace {

// The information icon: an amber ring with an "i", 64 wide.
class InfoIcon : public QWidget {
public:
    explicit InfoIcon(QWidget *parent) : QWidget(parent) { setFixedSize(64, 64); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor amber = AppPalette::warning();
        painter.setPen(QPen(amber, 5));
        painter.setBrush(Qt::NoBrush);
        // The 5-wide pen straddles the outline, so the ring's ink runs from 5.5 - 2.5 = 3 to 58.5
        // + 2.5 = 61 and is not clipped at the edge of the 64-wide widget.
        painter.drawEllipse(QRectF(5.5, 5.5, 53, 53));
        painter.setPen(Qt::NoPen);
        painter.setBrush(amber);
        painter.drawEllipse(QRectF(29, 17, 6, 6));
        painter.drawRoundedRect(QRectF(29, 27, 6, 20), 2, 2);
    }
};
} // namespace

SecondInstanceMessageApp::SecondInstanceMessageApp(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("secondInstanceMessageApp"));
    setWindowTitle(QStringLiteral("Tavro Vorda"));
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor::fromRgba(kBackground));
    setPalette(palette);
    // Needed when the page has a parent: a child widget does not paint its palette's Window colour
    // by default.
    setAutoFillBackground(true);
    resize(560, 320);

    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(20);

    auto *icon = new InfoIcon(this);
    m_message = new QLabel(QStringLiteral("O Tavro Vorda já está em execução.\n"
                                          "Feche a outra janela para continuar."),
                           this);
    m_message->setAlignment(Qt::AlignCenter);
    QFont font = m_message->font();
    font.setPixelSize(18);
    m_message->setFont(font);
    QPalette textPalette = m_message->palette();
    textPalette.setColor(QPalette::WindowText, Qt::white);
    m_message->setPalette(textPalette);
    // A widget's own style sheet wins over a palette and over an inherited style sheet, so the
    // text stays white on the dark page under either.
    m_message->setStyleSheet(QStringLiteral("color: white;"));

    m_ok = new AppButton([this] { Q_EMIT finished(); }, std::nullopt, QStringLiteral("OK"), nullptr,
                         AppPalette::primaryLight(), this);

    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addWidget(m_message, 0, Qt::AlignHCenter);
    layout->addWidget(m_ok, 0, Qt::AlignHCenter);
    m_ok->setFocus();
}

QString SecondInstanceMessageApp::message() const
{
    return m_message->text();
}

} // namespace vorda
