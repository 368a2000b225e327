#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

namespace vorda {

// A failure that is a text. Its beginning says how the station shows it:
//   "show-<text>"   an error dialog titled "Operação inválida";
//   "snack-<text>"  a failure notice;
//   "ignore-<text>" logged only (the user cancelled);
// any other text is passed on but shown nowhere by the loading wrapper.
class TextFailure : public std::exception {
public:
    explicit TextFailure(QString text);

    const QString &text() const { return m_text; }
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_text;
    QByteArray m_utf8;
};

} // namespace vorda
