/*
 * Keeps the text's UTF-8 bytes beside it, so what() returns a lasting pointer.
 */
#include "app/core/access/text_failure.h"

namespace vorda {

TextFailure::TextFailure(QString text)
    : m_text(std::move(text))
    , m_utf8(m_text.toUtf8())
{
}

} // namespace vorda
